import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// One raw value of the store row: a monospaced name and value; an empty
// value shows "-".
RowLayout {
    id: root

    required property string label
    required property string value

    spacing: 8

    PlainLabel {
        text: root.label
        font.family: "monospace"
        font.pointSize: Theme.caption
        color: Theme.secondary
        elide: Text.ElideRight
        // 128 points of the platform, in this window's larger text.
        Layout.preferredWidth: 170
        Layout.alignment: Qt.AlignTop
    }
    TextEdit {
        objectName: "rawValue-" + root.label
        text: root.value === "" ? "-" : root.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        font.pointSize: Theme.caption
        color: Theme.primary
        wrapMode: TextEdit.NoWrap
        clip: true
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
    }
}
