import QtQuick
import QtQuick.Controls
import Quillmere

// The Permissions section: the permissions by risk band beside the detail of
// the chosen one. Right goes from the list into the detail, Left back.
SplitView {
    id: root

    required property PermissionListModel rows
    // The model's choice of permission.
    required property SelectedPermission chosen
    required property Selection selection
    required property ConfirmedActions actions
    required property Links links
    // The right-click menus of both columns.
    required property RowMenus menus
    // The App Store edition is refused the system database.
    required property bool needsAccess
    property bool appStoreMode: false

    orientation: Qt.Horizontal

    PermissionListPane {
        id: list
        rows: root.rows
        chosen: root.chosen
        selection: root.selection
        links: root.links
        menus: root.menus
        needsAccess: root.needsAccess
        appStoreMode: root.appStoreMode
        focus: true
        SplitView.minimumWidth: 300
        SplitView.fillWidth: true
        Keys.onRightPressed: KeyboardFocus.enter(detail)
    }

    PermissionDetailPane {
        id: detail
        chosen: root.chosen
        selection: root.selection
        actions: root.actions
        links: root.links
        menus: root.menus
        Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }
}
