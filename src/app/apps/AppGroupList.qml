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

    required property AppModel appModel
    // The model's stored key: a string, or null.
    property var storedKey: null
    property bool alwaysTrusted: false

    signal picked(var key)
    // `at` is the current row when the keyboard asks, so the menu opens under it.
    signal menuRequested(var grantID, Item at)

    // Bumped whenever the rows change, so the first row's id is read again.
    property int revision: 0
    readonly property string shownKey: {
        revision
        if (typeof storedKey === "string")
            return storedKey
        // The model's own row count: the list's count lags behind inserts and
        // made this binding loop.
        return model && model.rowCount() > 0 ? model.idAt(0) : ""
    }

    selectedKey: shownKey
    clip: true
    spacing: 0
    topMargin: 4
    bottomMargin: 4
    ScrollBar.vertical: ScrollBar {}
    onKeyChosen: (key) => list.picked(key)
    Keys.onMenuPressed: if (list.currentItem) list.menuRequested((list.currentItem as AppGroupRow).firstGrantID, list.currentItem)

    Connections {
        target: list.model
        function onModelReset() { list.revision++ }
        function onRowsInserted() { list.revision++ }
        function onRowsRemoved() { list.revision++ }
        function onRowsMoved() { list.revision++ }
    }

    delegate: AppGroupRow {
        id: row
        width: ListView.view.width - 8
        x: 4
        alwaysTrusted: list.alwaysTrusted
        selected: row.appKey === list.shownKey
        screenshotMode: list.appModel.screenshotMode
        onClicked: list.choose(row.appKey)
        onControlClicked: {
            list.forceActiveFocus(Qt.MouseFocusReason)
            list.picked(row.selected ? null : row.appKey)
        }
        onMenuRequested: list.menuRequested(row.firstGrantID, null)
    }
}
