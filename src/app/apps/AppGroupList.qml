pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere

// The single-selection list of the Apps and Trusted panes over an app group
// list model. The row shown as selected is the stored key, or the first row
// while none is stored; a stored key whose row is not listed highlights
// nothing. A click or the keys pick a row, a Control-click on the selected
// row clears the pick; the owner writes picks to the model.
KeyedListView {
    id: list

    // The model's stored key: a string, or null.
    property var storedKey: null
    // The key of the group the detail shows, which is the first row while
    // none is stored.
    property string detailKey: ""
    property bool alwaysTrusted: false

    signal picked(var key)
    // `at` is the current row when the keyboard asks, so the menu opens under it.
    signal menuRequested(var grantID, Item at)

    readonly property string shownKey: typeof storedKey === "string" ? storedKey : detailKey

    selectedKey: shownKey
    clip: true
    spacing: 0
    topMargin: 4
    bottomMargin: 4
    ScrollBar.vertical: PaneScrollBar {}
    // The rows a search leaves on screen take over the delegates of those it
    // took away, instead of making new ones; a row holds nothing but
    // bindings to its roles.
    reuseItems: true
    // Only the rows in view are made, those scrolled to when they come into
    // it (most often from the kept ones): rows made ahead would only add to
    // the time the list takes to open.
    cacheBuffer: 0
    onKeyChosen: (key) => list.picked(key)
    onMenuKeyPressed: (row) => list.menuRequested((row as AppGroupRow).firstGrantID, row)

    delegate: AppGroupRow {
        id: row
        width: ListView.view.width - 8
        x: 4
        alwaysTrusted: list.alwaysTrusted
        selected: row.appKey === list.shownKey
        onClicked: list.choose(row.appKey)
        onControlClicked: {
            list.forceActiveFocus(Qt.MouseFocusReason)
            list.picked(row.selected ? null : row.appKey)
        }
        onMenuRequested: list.menuRequested(row.firstGrantID, null)
        // A row kept aside for reuse is only left undrawn by the view: hidden,
        // it is out of the accessibility tree and of item searches too.
        ListView.onPooled: row.visible = false
        ListView.onReused: row.visible = true
    }
}
