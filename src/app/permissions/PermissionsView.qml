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
    // What the menus of both columns read.
    required property ScanState scan
    required property Lists lists
    required property AppTrust trust
    required property AppSettings settings
    required property Links links
    // The App Store edition is refused the system database.
    required property bool needsAccess
    property bool appStoreMode: false

    orientation: Qt.Horizontal

    PermissionListPane {
        id: list
        rows: root.rows
        chosen: root.chosen
        selection: root.selection
        actions: root.actions
        scan: root.scan
        lists: root.lists
        links: root.links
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
        scan: root.scan
        lists: root.lists
        trust: root.trust
        settings: root.settings
        links: root.links
        Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }
}
