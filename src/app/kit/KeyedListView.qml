pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere

// A list over a keyed list model (indexOf and idAt) whose selection is one key
// owned by the model. The current row follows `selectedKey`; the user's picks
// come back through `keyChosen`, which the owner writes to the model.
// A row's click calls choose(), which also takes the keyboard focus; with the
// focus, Up/Down/Home/End/PageUp/PageDown move the selection and a ring marks
// the current row. Left and Right are not handled here: they reach the
// parents (the window sends Left to the sidebar) or a KeyNavigation target.
ListView {
    id: list

    // The key of the selected row; null, undefined or "" for none.
    property var selectedKey: null
    signal keyChosen(string key)

    // For a row's tap handler.
    function choose(key) {
        list.forceActiveFocus(Qt.MouseFocusReason)
        list.keyChosen(key)
    }

    function syncCurrent() {
        const key = list.selectedKey
        list.currentIndex = key === null || key === undefined || key === "" || !list.model ? -1
                                                                                          : list.model.indexOf(key)
    }

    function moveTo(row) {
        if (list.count === 0)
            return
        const target = Math.max(0, Math.min(list.count - 1, row))
        list.keyChosen(list.model.idAt(target))
        list.positionViewAtIndex(target, ListView.Contain)
    }

    // Rows of one page, from the average row height (rows may wrap).
    function pageRows() {
        const rowHeight = list.count > 0 ? list.contentHeight / list.count : 1
        return Math.max(1, Math.floor(list.height / Math.max(1, rowHeight)) - 1)
    }

    activeFocusOnTab: true
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    highlightFollowsCurrentItem: true
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    // Qt 6.4's ListView cannot build a bound highlight: the ring comes from
    // its own file, whose component is not bound.
    highlight: Qt.createComponent("FocusRing.qml", Component.PreferSynchronous, list)
    Binding {
        target: list.highlightItem
        when: list.highlightItem !== null
        property: "visible"
        value: list.activeFocus
    }

    Accessible.role: Accessible.List

    Keys.onUpPressed: list.moveTo(list.currentIndex < 0 ? list.count - 1 : list.currentIndex - 1)
    Keys.onDownPressed: list.moveTo(list.currentIndex + 1)
    Keys.onPressed: (event) => {
        if (event.modifiers !== Qt.NoModifier)
            return
        if (event.key === Qt.Key_Home)
            list.moveTo(0)
        else if (event.key === Qt.Key_End)
            list.moveTo(list.count - 1)
        else if (event.key === Qt.Key_PageUp)
            list.moveTo(list.currentIndex < 0 ? 0 : list.currentIndex - list.pageRows())
        else if (event.key === Qt.Key_PageDown)
            list.moveTo(list.currentIndex + list.pageRows())
        else
            return
        event.accepted = true
    }

    onSelectedKeyChanged: list.syncCurrent()
    onCountChanged: list.syncCurrent()
    onModelChanged: list.syncCurrent()
    Component.onCompleted: list.syncCurrent()

    // A reset (a new order) loses the current row; inserts and removals keep it.
    Connections {
        target: list.model
        ignoreUnknownSignals: true
        function onModelReset() { list.syncCurrent() }
    }
}
