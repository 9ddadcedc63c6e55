import QtQuick
import QtQuick.Layouts
import Quillmere

// A fact of the detail pane: the label in a fixed column, the value on one
// line, cut in the middle when long, selectable.
RowLayout {
    id: root

    required property string label
    required property string value

    objectName: "infoRow-" + label

    PlainLabel {
        text: root.label
        color: Theme.secondary
        font.pointSize: Theme.callout
        // 74 points of the platform, in this window's larger text.
        Layout.preferredWidth: 96
        Layout.minimumWidth: 96
        Layout.alignment: Qt.AlignTop
    }
    ValueText {
        objectName: "infoValue-" + root.label
        value: root.value
        font.pointSize: Theme.callout
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
    }
}
