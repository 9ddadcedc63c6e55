import QtQuick
import QtQuick.Controls
import Quillmere

// A hover tooltip for its parent; plain text, nothing when the text is empty.
// With `showOnFocus` it also shows while its parent has the keyboard focus.
Item {
    id: root

    property string text
    property bool showOnFocus: false

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    ToolTip {
        // Only in a window: a list's row may be made or kept aside outside one.
        visible: (hover.hovered || (root.showOnFocus && root.parent !== null && root.parent.activeFocus))
                 && root.text !== "" && root.Window.window !== null
        delay: 600
        contentItem: PlainLabel {
            text: root.text
            font.pointSize: Theme.callout
        }
    }
}
