import QtQuick
import QtQuick.Controls
import Quillmere

// A small panel attached to an item, with an arrow on `arrowEdge` ("top" puts
// the panel below the item). Follows `shown`; every close reports `dismissed`.
Popup {
    id: popover

    property bool shown: false
    property Item target: parent
    property string arrowEdge: "top"
    signal dismissed

    readonly property real arrowSize: 7

    parent: target
    x: target ? (target.width - width) / 2 : 0
    y: arrowEdge === "top" ? (target ? target.height : 0) + arrowSize : -height - arrowSize
    focus: true
    // A press on the item itself leaves the panel to the item, so a button
    // that toggles `shown` closes it instead of closing and reopening it.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    padding: 12

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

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
            x: (parent.width - width) / 2
            y: popover.arrowEdge === "top" ? -height / 2 : parent.height - height / 2
            z: -1
        }
    }
}
