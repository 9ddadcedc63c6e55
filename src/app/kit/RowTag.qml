import QtQuick
import QtQuick.Layouts
import Quillmere

// A small tinted capsule of a symbol and a word, such as "Trusted".
Rectangle {
    id: root

    property string text
    property string icon
    property color tint: Theme.secondary

    implicitWidth: content.implicitWidth + 12
    implicitHeight: content.implicitHeight + 2
    radius: height / 2
    color: Theme.fill(tint, 0.16)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: content
        anchors.centerIn: parent
        spacing: 3
        Symbol {
            name: root.icon
            size: Theme.caption2
            color: root.tint
        }
        PlainLabel {
            text: root.text
            color: root.tint
            font.pointSize: Theme.caption2
            font.weight: Theme.medium
        }
    }
}
