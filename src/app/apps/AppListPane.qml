import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The Apps section: every app that holds a displayed granted permission,
// under the two filter checkboxes and the count, beside the detail of the
// selected app. Right goes from the list into the detail, Left back.
SplitView {
    id: root

    // The listed apps, and the model's detail of the selected one.
    required property KeyedListModel apps
    required property AppGroupDetail detail
    required property Selection selection
    required property AppSettings settings
    required property AppTrust trust
    required property ConfirmedActions actions
    required property Links links
    // The right-click menus of the list and the detail.
    required property RowMenus menus
    required property SignatureLookup signature
    property bool appStoreMode: false
    property bool extensionsEnabled: true

    orientation: Qt.Horizontal

    ColumnLayout {
        spacing: 0
        clip: true
        // Never narrower than the filters and the count: a narrower column
        // would still be laid out at their width and cut off the rows' right.
        SplitView.minimumWidth: Math.max(300, Math.ceil(header.implicitWidth) + 24)
        SplitView.fillWidth: true

        RowLayout {
            id: header
            objectName: "appListHeader"
            spacing: 14
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8

            QmCheckBox {
                objectName: "highRiskOnly"
                visible: !root.appStoreMode
                label: "High-risk only"
                checked: root.selection.appsHighRiskOnly
                onToggled: root.selection.appsHighRiskOnly = checked
            }
            QmCheckBox {
                objectName: "hideTrusted"
                label: "Hide trusted"
                checked: root.settings.hideTrustedApps
                onToggled: root.settings.hideTrustedApps = checked
            }
            Item {
                Layout.fillWidth: true
            }
            PlainLabel {
                objectName: "appCount"
                text: root.apps.countText
                font.pointSize: Theme.caption
                color: Theme.secondary
            }
        }
        Divider {}
        AppGroupList {
            id: list
            objectName: "appList"
            Accessible.name: "Apps"
            model: root.apps
            storedKey: root.selection.selectedAppKey
            detailKey: root.detail.appKey
            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            onPicked: (key) => root.selection.selectedAppKey = key
            onMenuRequested: (grantID, at) => appMenu.openFor(grantID, at)
            Keys.onRightPressed: KeyboardFocus.enter(detail)
        }
    }

    AppDetailPane {
        id: detail
        selection: root.selection
        trust: root.trust
        actions: root.actions
        links: root.links
        menus: root.menus
        signature: root.signature
        Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
        detail: root.detail
        listIsEmpty: root.apps.count === 0
        extensionsEnabled: root.extensionsEnabled
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }

    EntryMenu {
        id: appMenu
        objectName: "appContextMenu"
        menus: root.menus

        function openFor(grantID, at) {
            openAppMenu(typeof grantID === "string" ? grantID : "", at)
        }
    }
}
