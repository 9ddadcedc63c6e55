pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere

// The checkup's three sections of app rows, in one list view that makes only
// the rows on screen. The list has no selection, only a keyboard cursor:
// Up/Down/Home/End/PageUp/PageDown move it, Return opens the app's
// permissions, Space marks or unmarks it, the menu key opens its context
// menu. The cursor is kept by app path, so it follows an app that moves to
// another section.
KeyedListView {
    id: root

    required property SecurityCheckup checkup
    required property Selection selection
    required property AppTrust trust
    // The apps' right-click menus.
    required property RowMenus menus
    // The path of the keyboard's current row; empty for none.
    property string currentPath: ""

    objectName: "securityList"
    clip: true
    topMargin: 6
    bottomMargin: 6
    model: checkup.rows
    selectedKey: currentPath
    // The rows draw their own cursor.
    highlight: null
    // The rows a search leaves on screen take over the delegates of those it
    // took away, instead of making new ones: a keystroke then costs the rows
    // that changed, not a whole screen of new rows. A row holds nothing but
    // bindings to its roles and to the list's cursor.
    reuseItems: true
    // Only the rows in view are made; rows made ahead would be made again
    // for each keystroke.
    cacheBuffer: 0
    ScrollBar.vertical: PaneScrollBar {}

    Accessible.name: "Installed apps"

    onKeyChosen: (key) => root.currentPath = key
    onMenuKeyPressed: (row) => root.openMenu(root.currentPath, row)

    // From the keyboard, under the row (`at`); from the mouse, at the pointer.
    function openMenu(path, at) {
        menu.openSecurityAppMenu(path, at)
    }

    // The move keys and the menu key are the list's own; Return and Space
    // act on the current row.
    Keys.onPressed: (event) => {
        const row = root.currentItem as SecurityAppRow
        if (!row)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            row.openPermissions()
        else if (event.key === Qt.Key_Space)
            row.toggleMark()
        else
            return
        event.accepted = true
    }
    onActiveFocusChanged: {
        if (activeFocus && currentPath === "" && count > 0)
            currentPath = model.idAt(0)
    }

    delegate: SecurityAppRow {
        id: row
        width: root.width - 16
        x: 8
        isCurrent: path === root.currentPath
        showFocus: root.showsRing
        onPressed: root.choose(row.path)
        onMenuRequested: root.openMenu(row.path)
        onShowAppRequested: (bundleID) => root.selection.showApp(bundleID)
        onMarkToggled: (securityKey) => root.trust.toggleSecurityTrust(securityKey)
        // A row kept aside for reuse is only left undrawn by the view: hidden,
        // it is out of the accessibility tree and of item searches too.
        ListView.onPooled: row.visible = false
        ListView.onReused: row.visible = true
    }

    EntryMenu {
        id: menu
        objectName: "securityContextMenu"
        menus: root.menus
    }
}
