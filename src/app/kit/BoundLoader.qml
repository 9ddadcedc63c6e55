import QtQuick

// A Loader for components of files with `pragma ComponentBehavior: Bound`.
// Qt 6.4's Loader (and a ListView's header, footer, highlight and section
// heading) gives the item a context of its own and so refuses a bound
// component ("Cannot instantiate bound component outside its creation
// context"); createObject builds it in the context it is bound to. Like a
// Loader it builds the item while `active`, afresh whenever the component
// changes, sizes it to itself and takes its implicit size. An item that is a
// FocusScope is given the focus, which it hands on to the part it declares;
// any other item is not: the focus stays with whichever of its parts declares
// `focus: true`, as it would in a Loader (focus on the item itself would take
// it from them, since only one item of a scope holds it).
// Unlike a Loader's, an item taken down keeps its bindings until it is deleted
// at the next turn of the event loop (after the next frame has begun, with
// `deleteAfterFrame`): bind it to values that stay valid.
// This file has no such pragma, so that a ListView can build it as a header.
FocusScope {
    id: slot

    property Component sourceComponent: null
    // Given to the item as it is made (its required properties among them),
    // as Loader.setSource() gives them: values, not bindings.
    property var initialProperties: ({})
    property bool active: true
    // For a large item (a whole pane): one taken down is deleted only once
    // the window has begun the frame that shows what replaced it, so that its
    // deletion does not hold up that frame.
    property bool deleteAfterFrame: false
    readonly property Item item: built.item
    signal loaded

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0

    QtObject {
        id: built
        property Item item: null
        property bool ready: false
        // Items taken down, waiting for the next frame to be deleted.
        property var retired: []
        property bool waiting: false
    }

    Connections {
        target: built.waiting ? slot.Window.window : null
        function onAfterAnimating() {
            const items = built.retired
            built.retired = []
            built.waiting = false
            for (const old of items)
                old.destroy()
        }
    }

    function rebuild() {
        const old = built.item
        built.item = null
        if (old) {
            // Out of the scene at once, as a Loader's item is; deleted later.
            old.visible = false
            old.parent = null
            if (slot.deleteAfterFrame && slot.Window.window) {
                built.retired.push(old)
                built.waiting = true
            } else {
                old.destroy()
            }
        }
        if (!built.ready || !slot.active || !slot.sourceComponent)
            return
        const made = slot.sourceComponent.createObject(slot, slot.initialProperties) as Item
        if (!made)
            return
        made.width = Qt.binding(() => slot.width)
        made.height = Qt.binding(() => slot.height)
        if ((made as FocusScope) !== null)
            made.focus = true
        built.item = made
        slot.loaded()
    }

    onSourceComponentChanged: rebuild()
    onActiveChanged: rebuild()
    Component.onCompleted: {
        built.ready = true
        rebuild()
    }
}
