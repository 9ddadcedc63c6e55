import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A labelled switch showing `value`, which its owner keeps: every flip by
// the user is reported through `edited`, and the switch goes on showing
// `value` whatever the owner makes of it.
Switch {
    id: root

    property string label
    property bool value: false
    signal edited(bool value)

    text: label.replace(/&/g, "&&")
    checked: value
    font.pointSize: Theme.body
    Accessible.name: label
    Layout.fillWidth: true

    onToggled: {
        root.edited(checked)
        checked = Qt.binding(() => root.value)
    }

    contentItem: PlainLabel {
        text: root.label
        leftPadding: root.indicator.width + root.spacing
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 5
        color: "transparent"
        border.color: Theme.accent
        border.width: 2
        visible: root.visualFocus
    }
}
