pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The list column of the Permissions section: the permissions by risk band,
// each with its symbol and the number of grants that hold it. The highlighted
// row is the model's choice (the stored key, else the first permission of
// the unfiltered list); a click or the arrow keys store a new one. In the App
// Store edition a refused system database shows only the Full Disk Access
// prompt, and otherwise a note closes the list.
FocusScope {
    id: root

    required property PermissionListModel rows
    // The model's choice of permission.
    required property SelectedPermission chosen
    required property Selection selection
    required property Links links
    // The permissions' right-click menus.
    required property RowMenus menus
    required property bool appStoreMode
    // The App Store edition is refused the system database.
    required property bool needsAccess
    readonly property bool showsNote: appStoreMode && !needsAccess

    objectName: "permissionListPane"

    // A pick lands on a permission: a move onto a band's "None" goes on to the
    // next permission that way. An empty key clears the choice.
    function pick(key) {
        if (key === "") {
            selection.selectedPermissionService = null
            return
        }
        const row = rows.indexOf(key)
        const landed = rows.permissionRowFrom(list.currentIndex, row - list.currentIndex)
        if (landed >= 0 && rows.rowOfService(rows.idAt(landed)) === landed)
            selection.selectedPermissionService = rows.idAt(landed)
    }

    // The prompt stands in for the list; the note closes it, right under its
    // last row while the rows fit.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FullDiskAccessPrompt {
            onSettingsRequested: root.links.openFullDiskAccessSettings()
            visible: root.needsAccess
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        KeyedListView {
            id: list
            objectName: "permissionList"
            clip: true
            focus: true
            model: root.needsAccess ? null : root.rows
            selectedKey: root.needsAccess ? null : root.chosen.listKey
            pageRows: Math.max(1, Math.floor(list.height / 28))
            onKeyChosen: (key) => root.pick(key)
            topMargin: 4
            bottomMargin: root.showsNote ? 0 : 8
            ScrollBar.vertical: PaneScrollBar {}
            Accessible.name: "Permissions"
            Layout.fillWidth: true
            Layout.fillHeight: !root.showsNote
            Layout.preferredHeight: root.showsNote ? contentHeight + topMargin + bottomMargin : -1

            onMenuKeyPressed: (row) => root.openMenu(root.rows.idAt(list.currentIndex), row)

            section.property: "section"

            delegate: PermissionRow {
                width: ListView.view.width - 12
                x: 6
                onChosen: (service) => list.choose(service)
                onMenuRequested: (service) => root.openMenu(service)
            }
        }

        AppStoreNote {
            visible: root.showsNote
            Layout.fillWidth: true
        }
        Item {
            visible: root.showsNote
            Layout.fillHeight: true
        }
    }

    // From the keyboard, under the row (`at`); from the mouse, at the pointer.
    function openMenu(service, at) {
        menu.openPermissionMenu(service, "", at)
    }

    EntryMenu {
        id: menu
        objectName: "permissionContextMenu"
        menus: root.menus
    }
}
