import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The Apps section: every app that holds a displayed granted permission,
// under the two filter checkboxes and the count, beside the detail of the
// selected app.
SplitView {
    id: root

    required property AppModel appModel
    property bool appStoreMode: false
    property bool extensionsEnabled: true
    readonly property KeyedListModel apps: appModel.filteredAppGroupsModel

    orientation: Qt.Horizontal

    ColumnLayout {
        spacing: 0
        clip: true
        SplitView.minimumWidth: 300
        SplitView.fillWidth: true

        RowLayout {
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
                checked: root.appModel.appsHighRiskOnly
                onToggled: root.appModel.appsHighRiskOnly = checked
            }
            QmCheckBox {
                objectName: "hideTrusted"
                label: "Hide trusted"
                checked: root.appModel.hideTrustedApps
                onToggled: root.appModel.hideTrustedApps = checked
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
            storedKey: root.appModel.selectedAppKey
            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            onPicked: (key) => root.appModel.selectedAppKey = key
            onMenuRequested: (grantID) => appMenu.openFor(grantID)
        }
    }

    AppDetailPane {
        appModel: root.appModel
        detail: root.appModel.selectedAppDetail
        extensionsEnabled: root.extensionsEnabled
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }

    EntryMenu {
        id: appMenu
        objectName: "appContextMenu"
        appModel: root.appModel

        function openFor(grantID) {
            openWith(() => ContextMenuEntries.appMenu(root.appModel, typeof grantID === "string" ? grantID : ""))
        }
    }
}
