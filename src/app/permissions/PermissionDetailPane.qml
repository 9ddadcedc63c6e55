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

    // The model's choice of permission.
    required property SelectedPermission chosen
    required property Selection selection
    required property ConfirmedActions actions
    required property Links links
    // The apps' right-click menus.
    required property RowMenus menus

    objectName: "permissionDetail"
    implicitWidth: 440

    EmptySelection {
        visible: !root.chosen.hasGroup
        anchors.fill: parent
        anchors.margins: 24
        text: "Select a permission"
    }

    ColumnLayout {
        visible: root.chosen.hasGroup
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 16
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 18
            Layout.bottomMargin: 16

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
                onClicked: root.links.openPermissionSettings(root.chosen.service)
            }

            Divider {}

            SectionLabel {
                objectName: "permissionAppCount"
                text: root.chosen.holdersHeading
                Layout.fillWidth: true
            }
        }

        // Only the rows on screen are made: a permission may be held by
        // hundreds of apps. Up/Down and the other move keys step the focus
        // from row to row and scroll it into view; Left and Right go on to
        // the parents.
        ListView {
            id: list
            objectName: "permissionAppList"
            clip: true
            leftMargin: 18
            rightMargin: 18
            bottomMargin: 18
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            // The view's own (invisible) highlight follows the current row
            // at once: animated, it would draw frames for a second after
            // the pane is shown.
            highlightMoveDuration: 0
            highlightResizeDuration: 0
            // None made ahead of the screen either: a step to another
            // permission makes the list again. Tab and the move keys still
            // reach every row: each is made current, and so scrolled to.
            cacheBuffer: 0
            model: root.chosen.grants
            ScrollBar.vertical: PaneScrollBar {}
            Layout.fillWidth: true
            Layout.fillHeight: true

            Accessible.role: Accessible.List
            Accessible.name: "Apps with this permission"

            function pageRows(): int {
                const rowHeight = list.currentItem ? list.currentItem.height : 40
                return Math.max(1, Math.floor(list.height / Math.max(1, rowHeight)) - 1)
            }

            Keys.onPressed: (event) => {
                const row = ListKeys.target(event, list.currentIndex, list.count, list.pageRows())
                if (row === null || row < 0)
                    return
                list.currentIndex = row
                list.positionViewAtIndex(row, ListView.Contain)
                if (list.currentItem)
                    list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }

            delegate: PermissionAppRow {
                id: appRow
                onNavigate: root.selection.showApp(appRow.appIdentifier)
                onDisableRequested: root.actions.requestResetPermission(appRow.grantID)
                onSettingsRequested: root.links.openPermissionSettings(appRow.service)
                onMenuRequested: (at) => {
                    const grantID = appRow.grantID
                    appMenu.openAppMenu(grantID, at)
                }
            }
        }
    }

    EntryMenu {
        id: appMenu
        objectName: "permissionAppContextMenu"
        menus: root.menus
    }
}
