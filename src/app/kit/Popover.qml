import QtQuick
import QtQuick.Controls
import Quillmere

// A small panel attached to an item, with an arrow on `arrowEdge` ("top" puts
// the panel below the item). It opens on that side if the whole panel fits
// there, else on the other side if it fits there (`shownEdge`), else on the
// roomier side, shrunk to it (its content scrolls); once shown, it keeps its
// side while the panel still fits there. It keeps inside the window and,
// opened in a sheet, inside the sheet below its title bar. Follows `shown`;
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
    onAboutToShow: {
        shownEdge = arrowEdge
        place()
    }
    // Content built as the panel opens, or text that wraps to a set width,
    // gives the panel its wanted size only after it is shown: place it again then.
    onImplicitWidthChanged: if (visible) place()
    onImplicitHeightChanged: if (visible) place()

    // The part of the window the panel keeps to, in the window's coordinates:
    // the window less a margin, or the sheet the item is in, below its title bar.
    function bounds(win) {
        let page = null
        for (let item = target; item && !page; item = item.parent)
            page = item as SheetPage
        let left = 0, top = 0, right = win.width, bottom = win.height
        if (page) {
            const sheet = page.mapToItem(null, 0, 0, page.width, page.height)
            const below = page.titleBar ? page.titleBar.mapToItem(null, 0, page.titleBar.height).y : sheet.y
            left = Math.max(left, sheet.x)
            top = Math.max(top, below)
            right = Math.min(right, sheet.x + sheet.width)
            bottom = Math.min(bottom, sheet.y + sheet.height)
        }
        return Qt.rect(left + windowMargin, top + windowMargin, right - left - 2 * windowMargin,
                       bottom - top - 2 * windowMargin)
    }

    function place() {
        const win = target ? target.Window.window : null
        if (!win) {
            shownEdge = arrowEdge
            room = Infinity
            return
        }
        const area = bounds(win)
        const top = target.mapToItem(null, 0, 0)
        const below = area.y + area.height - (top.y + target.height) - arrowSize
        const above = top.y - area.y - arrowSize
        const wanted = implicitHeight
        const side = shownEdge
        const other = side === "top" ? "bottom" : "top"
        const sideRoom = side === "top" ? below : above
        const otherRoom = side === "top" ? above : below
        if (wanted > sideRoom && (wanted <= otherRoom || otherRoom > sideRoom))
            shownEdge = other
        room = Math.max(0, shownEdge === "top" ? below : above)
        const w = width
        const centred = (target.width - w) / 2
        const lowest = area.x - top.x
        const highest = area.x + area.width - w - top.x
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
