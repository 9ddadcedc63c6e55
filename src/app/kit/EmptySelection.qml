import QtQuick
import QtQuick.Layouts
import Quillmere

// The centred message of a pane with nothing to show; line breaks are kept.
Item {
    id: root

    property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    PlainLabel {
        id: label
        objectName: "emptySelection"
        anchors.centerIn: parent
        width: parent.width
        text: root.text
        color: Theme.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
