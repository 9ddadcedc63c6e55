import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The raw values behind a grant, folded away until the user opens them.
DisclosureGroup {
    id: root

    // The detail's raw rows (roles label and value); they change only with
    // the grant, so typing a note keeps them and their scroll.
    required property KeyedListModel rows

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
                    Layout.fillWidth: true
                }
            }
        }
    }
}
