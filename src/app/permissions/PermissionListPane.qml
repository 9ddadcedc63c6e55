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

    required property AppModel appModel
    required property bool appStoreMode
    readonly property PermissionListModel rows: appModel.permissionListModel
    readonly property SelectedPermission chosen: appModel.selectedPermission
    readonly property bool needsAccess: appModel.appStoreNeedsFDA
    // Moves whenever the lists were brought up to date, so the highlight is
    // looked up again after rows come and go.
    property int revision: 0

    objectName: "permissionListPane"

    Connections {
        target: root.appModel
        function onListsUpdated() { root.revision++ }
    }

    function choose(row) {
        if (row < 0 || row >= rows.count)
            return
        const service = rows.idAt(row)
        if (rows.rowOfService(service) === row)
            appModel.selectedPermissionService = service
    }

    function step(by) {
        const from = list.currentIndex >= 0 ? list.currentIndex : (by > 0 ? -1 : rows.count)
        choose(rows.permissionRowFrom(from, by))
    }

    ListView {
        id: list
        objectName: "permissionList"
        anchors.fill: parent
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        model: root.needsAccess ? null : root.rows
        currentIndex: {
            root.revision
            return root.needsAccess ? -1 : root.rows.rowOfService(root.chosen.listKey)
        }
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        topMargin: 4
        bottomMargin: 8
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: "Permissions"

        Keys.onUpPressed: root.step(-1)
        Keys.onDownPressed: root.step(1)
        Keys.onPressed: (event) => {
            const page = Math.max(1, Math.floor(list.height / 28))
            if (event.key === Qt.Key_Home)
                root.step(-root.rows.count - 1)
            else if (event.key === Qt.Key_End)
                root.step(root.rows.count + 1)
            else if (event.key === Qt.Key_PageUp)
                root.step(-page)
            else if (event.key === Qt.Key_PageDown)
                root.step(page)
            else if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier))
                     && list.currentIndex >= 0)
                root.openMenu(root.rows.idAt(list.currentIndex), list.currentItem)
            else
                return
            event.accepted = true
        }

        section.property: "section"
        // Qt 6.4's ListView cannot build a bound section delegate: the heading
        // comes from its own file, whose component is not bound.
        section.delegate: Qt.createComponent("PermissionSectionHeading.qml", Component.PreferSynchronous, list)

        delegate: Rectangle {
            id: row

            required property int index
            required property string kind
            required property string service
            required property string displayName
            required property int grantCount
            readonly property bool selected: kind === "permission" && index === list.currentIndex

            objectName: kind === "none" ? "permissionNone" : "permissionRow-" + service
            width: ListView.view.width - 12
            x: 6
            implicitHeight: kind === "none" ? noneLabel.implicitHeight + 8 : groupRow.implicitHeight + 10
            radius: 5
            color: selected ? Theme.fill(Theme.accent, 0.18) : "transparent"
            border.width: selected && list.activeFocus ? 2 : 0
            border.color: Theme.accent
            Accessible.role: kind === "none" ? Accessible.StaticText : Accessible.ListItem
            Accessible.name: kind === "none" ? "None" : displayName + ", " + grantCount
            Accessible.selected: selected

            PlainLabel {
                id: noneLabel
                visible: row.kind === "none"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "None"
                font.pointSize: Theme.callout
                color: Theme.tertiary
            }

            PermissionGroupRow {
                id: groupRow
                visible: row.kind === "permission"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                service: row.service
                displayName: row.displayName
                grantCount: row.grantCount
            }

            // A click chooses the row; a Control-click on the chosen row
            // clears the choice, which falls back to the first permission.
            TapHandler {
                enabled: row.kind === "permission"
                acceptedButtons: Qt.LeftButton
                acceptedModifiers: Qt.NoModifier
                onTapped: {
                    list.forceActiveFocus()
                    root.appModel.selectedPermissionService = row.service
                }
            }
            TapHandler {
                enabled: row.kind === "permission"
                acceptedButtons: Qt.LeftButton
                acceptedModifiers: Qt.ControlModifier
                onTapped: {
                    list.forceActiveFocus()
                    root.appModel.selectedPermissionService = row.selected ? null : row.service
                }
            }
            TapHandler {
                enabled: row.kind === "permission"
                acceptedButtons: Qt.RightButton
                onTapped: root.openMenu(row.service)
            }
        }

        // Qt 6.4's ListView cannot build a bound header or footer: each is a
        // BoundLoader (a file of its own, so not bound) given its content below.
        header: Qt.createComponent("../kit/BoundLoader.qml", Component.PreferSynchronous, list)
        footer: Qt.createComponent("../kit/BoundLoader.qml", Component.PreferSynchronous, list)
    }

    Binding {
        target: list.headerItem
        property: "sourceComponent"
        value: root.needsAccess ? fullDiskAccessPrompt : null
    }
    Binding {
        target: list.headerItem
        property: "width"
        value: list.width
    }
    Binding {
        target: list.footerItem
        property: "sourceComponent"
        value: root.appStoreMode && !root.needsAccess ? appStoreNote : null
    }
    Binding {
        target: list.footerItem
        property: "width"
        value: list.width
    }

    Component {
        id: fullDiskAccessPrompt
        ColumnLayout {
            objectName: "fullDiskAccessPrompt"
            spacing: 6
            SymbolLabel {
                symbol: "lock.shield"
                text: "See which apps hold high-risk permissions"
                pointSize: Theme.callout
                weight: Theme.medium
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 8
            }
            PlainLabel {
                text: "This is the one view that needs Full Disk Access, to read which apps hold system-level permissions like Accessibility, Screen Recording, and Input Monitoring. Everything else in Quillmere works without it."
                font.pointSize: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
            }
            QmButton {
                objectName: "openFullDiskAccess"
                label: "Open Full Disk Access"
                controlSize: "small"
                onClicked: root.appModel.openFullDiskAccessSettings()
                Layout.leftMargin: 12
                Layout.topMargin: 2
            }
            PlainLabel {
                text: "After granting it, quit and reopen Quillmere."
                font.pointSize: Theme.caption2
                color: Theme.tertiary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 4
            }
        }
    }

    Component {
        id: appStoreNote
        ColumnLayout {
            objectName: "appStoreNote"
            spacing: 8
            SymbolLabel {
                symbol: "lock.shield"
                text: "Why only these are listed"
                pointSize: Theme.callout
                weight: Theme.medium
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 12
            }
            PlainLabel {
                text: "This App Store version shows the system-level permissions macOS keeps in its system database — the high-risk grants that can do the most: control your Mac, read every file, record your screen, or log your keystrokes."
                font.pointSize: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
            }
            PlainLabel {
                text: "Per-user permissions — Camera, Microphone, Contacts, Calendars, Photos, Location and Notifications — live in a separate database the sandbox can't read. Manage those in System Settings › Privacy & Security."
                font.pointSize: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 4
            }
        }
    }

    // From the keyboard, under the row (`at`); from the mouse, at the pointer.
    function openMenu(service, at) {
        menu.openPermissionMenu(service, "", at)
    }

    EntryMenu {
        id: menu
        objectName: "permissionContextMenu"
        appModel: root.appModel
    }
}
