pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The right-hand side: the shared search field over the searchable sections,
// and below it the pane of the current section, built afresh each time the
// section changes.
// A focus scope whose focus rests on the pane: each pane's list declares
// `focus: true` (see KeyedListView), with no item between it and the pane's
// loader or the pane's own FocusScope that declares it too, so that
// focusPane() lands on the list, or on whatever in the pane had the focus
// last; a pane without a list gets it on its first control.
FocusScope {
    id: root

    required property AppModel appModel
    required property WindowState windowState
    readonly property int section: appModel.selection.viewMode
    // The parts of the model the panes are handed.
    readonly property Selection selection: appModel.selection
    readonly property ConfirmedActions actions: appModel.confirmedActions
    readonly property Links links: appModel.links
    readonly property AppTrust trust: appModel.trust
    readonly property ShownScan scan: appModel.scan
    readonly property Scanning scanning: appModel.scanning
    readonly property Lists lists: appModel.lists
    readonly property AppSettings settings: appModel.settings
    readonly property KeyedListModel removedGrants: appModel.baseline.removedGrantsModel
    // The one set of right-click menus every pane hands its rows' menus.
    readonly property RowMenus menus: RowMenus {
        scan: root.scan
        actions: root.actions
        links: root.links
        trust: root.trust
        settings: root.settings
        selection: root.selection
        extensions: root.appModel.extensions
        checkup: root.lists.securityCheckup
    }

    objectName: "contentArea"

    // Gives the pane the keyboard focus.
    function focusPane() {
        KeyboardFocus.enter(root)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BoundLoader {
            active: root.windowState.isSearchable(root.section)
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: 0
                SearchField {
                    objectName: "sharedSearch"
                    text: root.selection.searchText
                    onEdited: (text) => root.selection.searchText = text
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                }
                Divider {}
            }
        }

        BoundLoader {
            id: pane
            objectName: "sectionPane"
            focus: true
            deleteAfterFrame: true
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // Under each pane, made and taken down with it, the window's own colour
    // (so it draws nothing new): the software renderer adds up the regions
    // of what a frame takes away, and a pane's hundreds of small ones cost
    // the next frame far more to merge than this one rectangle that holds
    // them all. Beside the pane, not in it: a split view would take it for
    // one of its panes.
    property Item backdropItem: null

    Component {
        id: backdrop
        Rectangle {
            objectName: "paneBackdrop"
            z: -1
            anchors.fill: parent
            color: Theme.windowBackground
        }
    }


    Component {
        id: appsPane
        AppListPane {
            objectName: "pane-apps"
            apps: root.lists.filteredAppGroupsModel
            detail: root.appModel.selectedAppDetail
            selection: root.selection
            settings: root.settings
            trust: root.trust
            actions: root.actions
            menus: root.menus
            signature: SignatureLookup { signatures: root.appModel.signatures }
            links: root.links
            appStoreMode: root.windowState.appStoreMode
            extensionsEnabled: root.windowState.extensionsEnabled
        }
    }

    Component {
        id: trustedPane
        TrustedPane {
            objectName: "pane-trusted"
            apps: root.lists.trustedAppGroupsModel
            detail: root.appModel.selectedTrustedAppDetail
            selection: root.selection
            trust: root.trust
            actions: root.actions
            menus: root.menus
            signature: SignatureLookup { signatures: root.appModel.signatures }
            links: root.links
            extensionsEnabled: root.windowState.extensionsEnabled
        }
    }

    // The panes of the other sections are files made when their section is
    // first shown: at launch the window loads only the types of the pane it
    // shows (those of the Apps and Trusted panes, which share theirs, are
    // loaded with this file). Each is given its properties as it is made;
    // a value that changes while the pane is shown is given as a binding.
    function fileOf(section: int): var {
        switch (section) {
        case Sidebar.SidebarItem.permissions:
            return { file: "../permissions/PermissionsView.qml", properties: {
                objectName: "pane-permissions",
                rows: root.lists.permissionListModel,
                chosen: root.appModel.selectedPermission,
                selection: root.selection,
                actions: root.actions,
                menus: root.menus,
                needsAccess: Qt.binding(() => root.scan.appStoreNeedsFDA),
                links: root.links,
                appStoreMode: Qt.binding(() => root.windowState.appStoreMode)
            } }
        case Sidebar.SidebarItem.securityCheckup:
            return { file: "../security/SecurityCheckupView.qml", properties: {
                checkup: root.lists.securityCheckup,
                scanning: root.scanning,
                selection: root.selection,
                trust: root.trust,
                menus: root.menus
            } }
        case Sidebar.SidebarItem.extensions:
            return { file: "../extensions/ExtensionsView.qml", properties: {
                objectName: "pane-extensions",
                extensions: root.appModel.extensions,
                links: root.links,
                menus: root.menus
            } }
        case Sidebar.SidebarItem.recentChanges:
        case Sidebar.SidebarItem.needsAttention:
        case Sidebar.SidebarItem.highRisk:
            return { file: "../grants/UtilityGrantView.qml", properties: root.grantPageOf(section) }
        case Sidebar.SidebarItem.learn:
            return { file: "../guidance/LearnView.qml", properties: {
                appStoreMode: Qt.binding(() => root.windowState.appStoreMode)
            } }
        case Sidebar.SidebarItem.settings:
            return { file: "../settings/SettingsView.qml", properties: {
                settings: root.settings,
                notices: root.appModel.notices,
                selection: root.selection,
                windowState: root.windowState,
                fullyTrustedApps: root.lists.fullyTrustedAppsModel,
                trust: root.trust,
                lists: root.lists
            } }
        }
        return null
    }

    // The three grant-list sections share one page, given what differs:
    // their list (which the lists say), their empty text and their banners.
    // The list and the texts are handed to the page as it is made, never
    // bound: a page on its way out keeps its own.
    function grantPageOf(section: int): var {
        const page = {
            objectName: "pane-" + root.windowState.sections.keyOf(section),
            grants: root.lists.grantsOf(section),
            selection: root.selection,
            actions: root.actions,
            links: root.links,
            journal: root.appModel.journal,
            menus: root.menus,
            grantDetail: root.appModel.selectedGrantDetail,
            missingGrantCount: Qt.binding(() => root.lists.missingGrantCount),
            missingGrantsText: Qt.binding(() => root.lists.missingGrantsText),
            removedGrants: root.removedGrants
        }
        switch (section) {
        case Sidebar.SidebarItem.recentChanges:
            return Object.assign(page, { emptyText: "No changes since your last review.", showRemoved: true })
        case Sidebar.SidebarItem.needsAttention:
            return Object.assign(page, { showDeletedAppsCleanup: true,
                     emptyText: "Nothing needs attention right now.\n\nThings worth a second look collect here — for example, an app that was removed but still holds a permission." })
        case Sidebar.SidebarItem.highRisk:
            return Object.assign(page, { emptyText: "No high-risk permissions are granted." })
        }
        return null
    }

    Component {
        id: filePane
        FileLoader {}
    }

    // Which pane shows which section. What a section is, and
    // which of them this edition shows, is decided in C++: the selection
    // never holds a section the edition leaves out.
    function paneOf(section: int): var {
        switch (section) {
        case Sidebar.SidebarItem.apps: return { component: appsPane, properties: {} }
        case Sidebar.SidebarItem.trusted: return { component: trustedPane, properties: {} }
        }
        const made = root.fileOf(section)
        return made ? { component: filePane, properties: { file: Qt.resolvedUrl(made.file), properties: made.properties } }
                    : null
    }

    function showSection() {
        if (root.backdropItem) {
            root.backdropItem.parent = null
            root.backdropItem.destroy()
        }
        pane.sourceComponent = null
        root.backdropItem = backdrop.createObject(pane) as Item
        const shown = root.paneOf(root.section)
        pane.initialProperties = shown ? shown.properties : {}
        pane.sourceComponent = shown ? shown.component : null
    }

    onSectionChanged: showSection()
    Component.onCompleted: showSection()
}
