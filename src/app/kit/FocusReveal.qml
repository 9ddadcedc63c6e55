import QtQuick

// Keeps the control that takes the keyboard focus inside `flickable`'s
// content in view: it scrolls by no more than it takes, leaving `margin` to
// spare, and never past the content's ends. It follows the window's focus;
// a pane that reveals only some items turns `followsFocus` off and calls
// reveal() itself.
QtObject {
    id: root

    required property Flickable flickable
    property real margin: 8
    property bool followsFocus: true

    // Scrolls so that this item, somewhere inside the content, is in view;
    // anything else is left alone.
    function reveal(item: Item) {
        const flick = root.flickable
        if (!flick || !item)
            return
        let inside = item.parent
        while (inside && inside !== flick.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const highest = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY)
            flick.contentY = Math.max(0, Math.min(top - root.margin, highest))
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(top + item.height - flick.height + root.margin, highest))
    }

    // Made here, so that its handler reads this helper's names rather than
    // those of the file that holds it.
    readonly property Connections follower: Connections {
        target: root.followsFocus && root.flickable ? root.flickable.Window.window : null
        function onActiveFocusItemChanged() {
            if (root.flickable)
                root.reveal(root.flickable.Window.activeFocusItem)
        }
    }
}
