import QtQuick
import QtQuick.Controls
import Quillmere

// A hover tooltip for its parent; plain text, nothing when the text is empty.
Item {
    id: root

    property string text

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    ToolTip {
        visible: hover.hovered && root.text !== ""
        delay: 600
        contentItem: PlainLabel {
            text: root.text
            font.pointSize: Theme.callout
        }
    }
}
