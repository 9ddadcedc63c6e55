import QtQuick
import Quillmere

// The window's one list control: a ListView over a keyed list model (indexOf
// and idAt) whose selection is one key owned by the model. The current row
// follows `selectedKey`; the user's picks come back through `keyChosen`, which
// the owner writes to the model.
// A row's click calls choose(), which also takes the keyboard focus; with the
// focus, the move keys of ListKeys move the selection and a ring marks the
// current row, and the menu keys (ListKeys.isMenu) ask for the current row's
// context menu through `menuKeyPressed`. Left and Right are not handled here: they reach the parents
// (the window sends Left to the sidebar) or a KeyNavigation target.
// No `pragma ComponentBehavior: Bound` here: Qt 6.4's ListView cannot build a
// bound highlight or section heading, and both read only their view.
ListView {
    id: list

    // The key of the selected row; null, undefined or "" for none.
    property var selectedKey: null
    // Rows of one page: those that fit, less one, from the average row
    // height (rows may wrap).
    property int pageRows: Math.max(1, Math.floor(height / Math.max(1, count > 0 ? contentHeight / count : 1)) - 1)
    signal keyChosen(string key)
    // The Menu key or Shift+F10 on the current row: the owner opens the row's
    // menu under `row`.
    signal menuKeyPressed(Item row)
    // Whether the current row shows the focus ring: while the keyboard is on
    // the list itself, not on a control inside a row, which draws its own.
    readonly property bool showsRing: list.activeFocus && KeyboardFocus.stopOf(list.Window.activeFocusItem) === list

    // For a row's tap handler.
    function choose(key) {
        list.forceActiveFocus(Qt.MouseFocusReason)
        list.keyChosen(key)
    }

    function selectedRow() {
        const key = list.selectedKey
        return key === null || key === undefined || key === "" || !list.model ? -1 : list.model.indexOf(key)
    }
    function syncCurrent() {
        list.currentIndex = list.selectedRow()
    }

    // A selected row in view when an update starts (a search typed or taken
    // back, a rescan), or one the update brings back, is in view when it
    // settles; the view's own move to it guesses the heights of rows it has
    // not made yet. A row scrolled away from stays where the user left it.
    property bool updating: false
    property bool followCurrent: false
    function noteUpdate() {
        if (list.updating)
            return
        list.updating = true
        const item = list.currentItem
        list.followCurrent = list.currentIndex < 0
            || (!!item && item.y + item.height > list.contentY && item.y < list.contentY + list.height)
    }
    function syncSettled() {
        const follow = list.updating && list.followCurrent
        list.updating = false
        const row = list.selectedRow()
        if (!follow || row < 0) {
            list.currentIndex = row
            return
        }
        // A selected row that the update brings back (a search taken back),
        // or pushes down by more than a page with rows that came before it,
        // is far from where the view stands (rows that leave before it
        // leave the view where it is). Setting the current row lays the
        // update out there first, making a row for each one that came, only
        // to leave them for the current row. With no room to fill meanwhile,
        // the view makes none there; the rows around the current one are
        // made, or taken from those left, at the next frame's layout.
        const far = list.currentIndex < 0 || row - list.currentIndex > list.pageRows
        const margin = list.displayMarginEnd
        if (far)
            list.displayMarginEnd = -list.height
        list.currentIndex = row
        list.positionViewAtIndex(row, ListView.Contain)
        list.displayMarginEnd = margin
    }

    // A selection set from outside the list (another section, a notice, a
    // search, a sheet) is shown: its row is brought into view once the list
    // has that row and its size. positionViewAtIndex makes the row and lays
    // out its neighbours from it, where the view's own follow of the current
    // row places it as if the rows it skips were all alike. The rows just
    // made take their heights when the window next lays out (a name in a
    // taller script, a permission that wraps), which moves the rows below
    // them: the row is placed again at each frame until it stays. A scroll
    // by the user meanwhile leaves the list where they take it.
    property bool revealPending: false
    property bool revealHeld: false
    function revealCurrent() {
        list.revealPending = true
        list.settleReveal()
    }
    function settleReveal() {
        if (!list.revealPending || list.currentIndex < 0 || list.width <= 0 || list.height <= 0)
            return
        list.revealPending = false
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        list.revealHeld = true
    }
    onMovementStarted: {
        list.revealPending = false
        list.revealHeld = false
    }
    onCurrentIndexChanged: list.settleReveal()
    onWidthChanged: list.settleReveal()
    onHeightChanged: list.settleReveal()
    Connections {
        target: list.revealHeld ? list.Window.window : null
        // After the frame's layouts, before it is drawn.
        function onAfterAnimating() {
            const before = list.contentY
            if (list.currentIndex >= 0)
                list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            if (list.currentIndex < 0 || list.contentY === before)
                list.revealHeld = false
        }
    }

    function moveTo(row) {
        if (list.count === 0 || row < 0)
            return
        list.keyChosen(list.model.idAt(row))
        list.positionViewAtIndex(row, ListView.Contain)
    }

    // An empty list is no Tab stop: there is nothing on it to name or pick.
    activeFocusOnTab: count > 0
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    highlightFollowsCurrentItem: true
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    // The view places the ring at the current row's y and size; its x is the row's.
    highlight: FocusRing {
        readonly property KeyedListView view: ListView.view as KeyedListView
        x: view && view.currentItem ? view.currentItem.x : 0
        visible: view !== null && view.showsRing
    }
    // Shown only where `section.property` names a role.
    section.delegate: ListSectionHeading {}

    Accessible.role: Accessible.List

    Keys.onPressed: (event) => {
        if (ListKeys.isMenu(event)) {
            if (list.currentItem) {
                // A row scrolled out of view comes back first: its menu opens at it.
                list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                list.menuKeyPressed(list.currentItem)
                event.accepted = true
            }
            return
        }
        const row = ListKeys.target(event, list.currentIndex, list.count, list.pageRows)
        if (row === null)
            return
        list.moveTo(row)
        event.accepted = true
    }

    onSelectedKeyChanged: {
        list.syncCurrent()
        list.revealCurrent()
    }
    onCountChanged: if (!list.settles) list.syncCurrent()
    onModelChanged: {
        list.syncCurrent()
        list.revealCurrent()
    }
    Component.onCompleted: {
        list.syncCurrent()
        list.revealCurrent()
    }

    // Whether the model says when an update's rows have all come and gone
    // (KeyedListModel's rowsSettled). Setting the current index makes the
    // view lay out the rows as they stand, so an update that removes and
    // inserts many runs of rows (a search) is looked up once, at its end,
    // not after each run.
    readonly property bool settles: !!list.model && typeof list.model.rowsSettled === "function"

    // The current row is looked up again whenever rows come, go or are
    // reordered, so it stays on the selected key. A keyed model says once
    // when an update begins and once when it ends, so that a search that
    // removes hundreds of runs of rows calls no script for each.
    Connections {
        target: list.model
        ignoreUnknownSignals: true
        function onModelReset() { list.syncCurrent() }
        function onRowsUnsettled() { list.noteUpdate() }
        function onRowsSettled() { list.syncSettled() }
    }
    Connections {
        target: list.settles ? null : list.model
        ignoreUnknownSignals: true
        function onRowsInserted() { list.syncCurrent() }
        function onRowsRemoved() { list.syncCurrent() }
        function onRowsMoved() { list.syncCurrent() }
    }
}
