import QtQuick
import QtQuick.Layouts
import Quillmere

// One raw value of the store row: a monospaced name and value; an empty
// value shows "-". The name wraps rather than being cut, so two long names
// never look alike; the value stays on one line, cut in the middle.
RowLayout {
    id: root

    required property string label
    required property string value

    spacing: 8

    PlainLabel {
        objectName: "rawLabel-" + root.label
        text: root.label
        font.family: "monospace"
        font.pointSize: Theme.caption
        color: Theme.secondary
        wrapMode: Text.Wrap
        // 128 points of the platform, in this window's larger text.
        Layout.preferredWidth: 170
        Layout.minimumWidth: 170
        Layout.maximumWidth: 170
        Layout.alignment: Qt.AlignTop
    }
    ValueText {
        objectName: "rawValue-" + root.label
        value: root.value === "" ? "-" : root.value
        font.family: "monospace"
        font.pointSize: Theme.caption
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
    }
}
