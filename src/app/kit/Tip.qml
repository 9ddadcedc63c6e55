pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere

// A hover tooltip for its parent; plain text, nothing when the text is empty.
// With `showOnFocus` it also shows while its parent has the keyboard focus.
// Every row and button has one and few are ever shown: the tooltip itself is
// made the first time it is asked for, then kept.
Item {
    id: root

    property string text
    property bool showOnFocus: false
    readonly property bool asked: hover.hovered || (root.showOnFocus && root.parent !== null && root.parent.activeFocus)
    property ToolTip tip: null

    anchors.fill: parent

    function make() {
        if (asked && !tip)
            tip = tipComponent.createObject(root) as ToolTip
    }
    onAskedChanged: make()
    Component.onCompleted: make()

    HoverHandler {
        id: hover
    }

    Component {
        id: tipComponent
        ToolTip {
            parent: root
            // Only in a window: a list's row may be made or kept aside outside one.
            visible: root.asked && root.text !== "" && root.Window.window !== null
            delay: 600
            contentItem: PlainLabel {
                text: root.text
                font.pointSize: Theme.callout
            }
        }
    }
}
