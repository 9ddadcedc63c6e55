import QtQuick
import QtQuick.Layouts
import Quillmere

// A fact of the detail pane: the label in a fixed column, the value on one
// line, selectable.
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
        Layout.alignment: Qt.AlignTop
    }
    TextEdit {
        objectName: "infoValue-" + root.label
        text: root.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font.pointSize: Theme.callout
        color: Theme.primary
        wrapMode: TextEdit.NoWrap
        clip: true
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
    }
}
