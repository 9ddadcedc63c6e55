import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The Apps section: every app that holds a displayed granted permission,
// under the two filter checkboxes and the count, beside the detail of the
// selected app. Right goes from the list into the detail, Left back.
SplitView {
    id: root

    required property AppModel appModel
    property bool appStoreMode: false
    property bool extensionsEnabled: true
    readonly property KeyedListModel apps: appModel.lists.filteredAppGroupsModel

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
                checked: root.appModel.selection.appsHighRiskOnly
                onToggled: root.appModel.selection.appsHighRiskOnly = checked
            }
            QmCheckBox {
                objectName: "hideTrusted"
                label: "Hide trusted"
                checked: root.appModel.settings.hideTrustedApps
                onToggled: root.appModel.settings.hideTrustedApps = checked
            }
            Item {
                Layout.fillWidth: true
            }
            PlainLabel {
                objectName: "appCount"
                text: root.apps.count + " apps"
                font.pointSize: Theme.caption
                color: Theme.secondary
            }
        }
        Divider {}
        AppGroupList {
            id: list
            objectName: "appList"
            appModel: root.appModel
            model: root.apps
            storedKey: root.appModel.selection.selectedAppKey
            detailKey: root.appModel.selectedAppDetail.appKey
            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            onPicked: (key) => root.appModel.selection.selectedAppKey = key
            onMenuRequested: (grantID, at) => appMenu.openFor(grantID, at)
            Keys.onRightPressed: KeyboardFocus.enter(detail)
        }
    }

    AppDetailPane {
        id: detail
        appModel: root.appModel
        Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
        detail: root.appModel.selectedAppDetail
        extensionsEnabled: root.extensionsEnabled
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }

    EntryMenu {
        id: appMenu
        objectName: "appContextMenu"
        appModel: root.appModel

        function openFor(grantID, at) {
            openAppMenu(typeof grantID === "string" ? grantID : "", at)
        }
    }
}
