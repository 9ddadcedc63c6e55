pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The detail column of the Permissions section: the chosen permission with
// its symbol, explanation and risk, the way to its System Settings pane, and
// every app that holds it. The search narrows only the list beside it; this
// pane always shows the whole permission.
Item {
    id: root

    required property AppModel appModel
    readonly property SelectedPermission chosen: appModel.selectedPermission

    objectName: "permissionDetail"
    implicitWidth: 440

    EmptySelection {
        visible: !root.chosen.hasGroup
        anchors.fill: parent
        anchors.margins: 24
        text: "Select a permission"
    }

    Flickable {
        id: flick
        visible: root.chosen.hasGroup
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 18
            y: 18
            width: flick.width - 36
            spacing: 16

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Symbol {
                    objectName: "permissionDetailSymbol"
                    name: Symbols.permissionIconName(root.chosen.service)
                    size: Theme.title2
                    color: Theme.accent
                    Layout.preferredWidth: 30
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    PlainLabel {
                        objectName: "permissionDetailName"
                        text: root.chosen.displayName
                        font.pointSize: Theme.title3
                        font.weight: Theme.semibold
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                    }
                    PlainLabel {
                        objectName: "permissionDetailExplanation"
                        text: root.chosen.explanation
                        font.pointSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                RiskBadge {
                    band: root.chosen.riskBand
                    Layout.alignment: Qt.AlignTop
                }
            }

            QmButton {
                objectName: "showInPrivacySettings"
                buttonStyle: "bordered"
                label: "Show in Privacy Settings"
                symbol: "arrow.up.forward.app"
                onClicked: root.appModel.grantActions.openPermissionSettings(root.chosen.service)
            }

            Divider {}

            SectionLabel {
                objectName: "permissionAppCount"
                text: root.chosen.grantCount + " app" + (root.chosen.grantCount === 1 ? "" : "s") + " with this permission"
                Layout.fillWidth: true
            }

            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Repeater {
                    model: root.chosen.grants
                    delegate: AppLinkRow {
                        id: appRow
                        appModel: root.appModel
                        Layout.fillWidth: true
                        onNavigate: root.appModel.showApp(appRow.appIdentifier)
                        onMenuRequested: (at) => {
                            const grantID = appRow.grantID
                            appMenu.openAppMenu(grantID, at)
                        }
                    }
                }
            }
        }
    }

    EntryMenu {
        id: appMenu
        objectName: "permissionAppContextMenu"
        appModel: root.appModel
    }
}
