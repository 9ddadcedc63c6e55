import QtQuick
import QtQuick.Controls
import Quillmere

// A small panel attached to an item, with an arrow on `arrowEdge` ("top" puts
// the panel below the item). Short of room on that side by a little, it
// shrinks there; by more, it opens on the other side if the whole panel fits
// there (`shownEdge`), else on the roomier side, shrunk to it (its content
// scrolls). It keeps inside the window sideways. Follows `shown`;
// every close reports `dismissed`.
// The side and the room are worked out from the panel's wanted size, the
// item's place and the window's size, never from the height they result in:
// a choice fed back by its own outcome flips for ever when the content's
// height follows the space it is given.
Popup {
    id: popover

    property bool shown: false
    property Item target: parent
    property string arrowEdge: "top"
    property string shownEdge: arrowEdge
    // The most the panel may take on the side it is shown.
    property real room: Infinity
    signal dismissed

    readonly property real arrowSize: 7
    readonly property real windowMargin: 8
    // Where the arrow points from, in the popover's own coordinates.
    readonly property real arrowX: target ? target.width / 2 - x : width / 2

    parent: target
    x: target ? (target.width - width) / 2 : 0
    y: shownEdge === "top" ? (target ? target.height : 0) + arrowSize : -height - arrowSize
    height: Math.min(implicitHeight, room)
    focus: true
    // A press on the item itself leaves the panel to the item, so a button
    // that toggles `shown` closes it instead of closing and reopening it.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    padding: 12

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()
    onAboutToShow: place()
    // Content built as the panel opens, or text that wraps to a set width,
    // gives the panel its wanted size only after it is shown: place it again then.
    onImplicitWidthChanged: if (visible) place()
    onImplicitHeightChanged: if (visible) place()

    function place() {
        const win = target ? target.Window.window : null
        if (!win) {
            shownEdge = arrowEdge
            room = Infinity
            return
        }
        const top = target.mapToItem(null, 0, 0)
        const below = win.height - (top.y + target.height) - windowMargin - arrowSize
        const above = top.y - windowMargin - arrowSize
        const wanted = implicitHeight
        const other = arrowEdge === "top" ? "bottom" : "top"
        const preferred = arrowEdge === "top" ? below : above
        const otherRoom = arrowEdge === "top" ? above : below
        // A small squeeze on its own side beats a jump to the other, where
        // the panel would cover what the user was looking at.
        if (wanted <= preferred || preferred >= wanted * 0.75 || (wanted > otherRoom && preferred >= otherRoom))
            shownEdge = arrowEdge
        else
            shownEdge = other
        room = Math.max(0, shownEdge === "top" ? below : above)
        const w = width
        const centred = (target.width - w) / 2
        const lowest = windowMargin - top.x
        const highest = win.width - windowMargin - w - top.x
        x = Math.max(lowest, Math.min(centred, highest))
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: Theme.textBackground
            radius: 8
            border.color: Theme.separator
        }
        Rectangle {
            width: popover.arrowSize * 2
            height: width
            rotation: 45
            color: Theme.textBackground
            border.color: Theme.separator
            x: Math.max(8, Math.min(parent.width - width - 8, popover.arrowX - width / 2))
            y: popover.shownEdge === "top" ? -height / 2 : parent.height - height / 2
            z: -1
        }
    }
}
