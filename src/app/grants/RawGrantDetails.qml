import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The raw values behind a grant, folded away until the user opens them.
DisclosureGroup {
    id: root

    // The detail's raw rows: a list of {label, value}.
    required property var rows

    objectName: "rawGrantDetails"
    title: "Raw"
    expanded: false
    Layout.fillWidth: true

    ScrollView {
        objectName: "rawScroll"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(180, column.implicitHeight + 6)
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 6
            y: 6
            Repeater {
                model: root.rows
                RawDetailRow {
                    required property var modelData
                    label: modelData.label
                    value: modelData.value
                    Layout.fillWidth: true
                }
            }
        }
    }
}
