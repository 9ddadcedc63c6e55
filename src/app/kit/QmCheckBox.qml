import QtQuick
import QtQuick.Controls
import Quillmere

// A checkbox drawn by the kit: a rounded box with the check symbol, its label
// shown as written (an "&" is an ampersand, never a mnemonic).
CheckBox {
    id: root

    property string label

    text: label.replace(/&/g, "&&")
    Accessible.name: label
    font.pointSize: Theme.body
    padding: 0
    spacing: 6

    indicator: Rectangle {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        implicitWidth: 15
        implicitHeight: 15
        radius: 3
        color: root.checked ? Theme.accent : Theme.textBackground
        border.width: root.checked ? 0 : 1
        border.color: root.visualFocus ? Theme.accent : Theme.separator

        Symbol {
            anchors.centerIn: parent
            visible: root.checked
            name: "checkmark"
            size: Theme.caption
            color: Theme.white
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            visible: root.visualFocus
            color: "transparent"
            radius: 5
            border.width: 2
            border.color: Theme.fill(Theme.accent, 0.5)
        }
    }

    contentItem: PlainLabel {
        leftPadding: root.indicator.width + root.spacing
        text: root.label
        verticalAlignment: Text.AlignVCenter
    }
}
