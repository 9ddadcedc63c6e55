import QtQuick
import QtQuick.Controls
import Quillmere

// The single-selection list of the Apps and Trusted panes over an app group
// list model. The row shown as selected is the stored key, or the first row
// while none is stored; a stored key whose row is not listed highlights
// nothing. A click or the arrow keys pick a row, a Control-click on the
// selected row clears the pick; the list never writes the key itself.
ListView {
    id: list

    required property QtObject appModel
    // The model's stored key: a string, or null.
    property var selectedKey: null
    property bool alwaysTrusted: false

    signal picked(var key)
    signal menuRequested(var grantID)

    // Bumped whenever the rows change, so the first row's id is read again.
    property int revision: 0
    readonly property string shownKey: {
        revision
        if (typeof selectedKey === "string")
            return selectedKey
        return count > 0 ? model.idAt(0) : ""
    }
    readonly property int shownIndex: {
        revision
        return shownKey === "" ? -1 : model.indexOf(shownKey)
    }

    clip: true
    spacing: 0
    topMargin: 4
    bottomMargin: 4
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: true
    keyNavigationEnabled: false
    currentIndex: shownIndex
    highlightFollowsCurrentItem: false
    ScrollBar.vertical: ScrollBar {}
    Accessible.role: Accessible.List

    Connections {
        target: list.model
        function onModelReset() { list.revision++ }
        function onRowsInserted() { list.revision++ }
        function onRowsRemoved() { list.revision++ }
        function onRowsMoved() { list.revision++ }
    }

    function pickRow(row) {
        if (count === 0)
            return
        const target = Math.max(0, Math.min(count - 1, row))
        list.picked(model.idAt(target))
        list.positionViewAtIndex(target, ListView.Contain)
    }

    function pageRows() {
        const first = currentItem ? currentItem.height : 40
        return Math.max(1, Math.floor(height / first) - 1)
    }

    Keys.onUpPressed: pickRow(shownIndex < 0 ? 0 : shownIndex - 1)
    Keys.onDownPressed: pickRow(shownIndex < 0 ? 0 : shownIndex + 1)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Home)
            pickRow(0)
        else if (event.key === Qt.Key_End)
            pickRow(count - 1)
        else if (event.key === Qt.Key_PageUp)
            pickRow(Math.max(shownIndex, 0) - pageRows())
        else if (event.key === Qt.Key_PageDown)
            pickRow(Math.max(shownIndex, 0) + pageRows())
        else if (event.key === Qt.Key_Menu && currentItem)
            list.menuRequested(currentItem.firstGrantID)
        else
            return
        event.accepted = true
    }

    delegate: AppGroupRow {
        id: row
        width: ListView.view.width - 8
        x: 4
        alwaysTrusted: list.alwaysTrusted
        selected: row.appKey === list.shownKey
        focused: row.selected && list.activeFocus
        screenshotMode: list.appModel.screenshotMode
        onClicked: {
            list.forceActiveFocus()
            list.picked(row.appKey)
        }
        onControlClicked: {
            list.forceActiveFocus()
            list.picked(row.selected ? null : row.appKey)
        }
        onMenuRequested: list.menuRequested(row.firstGrantID)
    }
}
