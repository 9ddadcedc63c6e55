pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The detail column of the Extensions section: the shown group's header, the
// way to System Settings, and its members, built as they scroll into view.
// Changes nothing: turning an extension on or off is left to System Settings.
Item {
    id: root

    required property Extensions extensions
    required property Links links
    // The extensions' right-click menus.
    required property RowMenus menus
    readonly property ExtensionGroupDetail detail: extensions.extensionDetail

    // The width of the header and the rows, inside the margins.
    readonly property real columnWidth: width - 36

    objectName: "extensionDetailPane"
    implicitWidth: 440

    EmptySelection {
        // With no extension at all the list says so; there is nothing to select.
        visible: !root.detail.hasGroup && root.extensions.extensionCount > 0
        anchors.fill: parent
        anchors.margins: 24
        text: "Select an extension"
    }

    // The group's header stays in place over its members, which scroll.
    ColumnLayout {
        visible: root.detail.hasGroup
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 16
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 18

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 0

                AppIcon {
                    visible: typeof root.detail.iconPath === "string"
                    path: root.detail.iconPath
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    Layout.alignment: Qt.AlignTop
                }
                Symbol {
                    visible: typeof root.detail.iconPath !== "string" && typeof root.detail.symbol === "string"
                    name: typeof root.detail.symbol === "string" ? root.detail.symbol : ""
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
                        objectName: "extensionGroupTitle"
                        text: root.detail.title
                        font.pointSize: Theme.title3
                        font.weight: Theme.semibold
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    PlainLabel {
                        objectName: "extensionGroupSubtitle"
                        visible: root.detail.subtitle !== ""
                        text: root.detail.subtitle
                        font.pointSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            QmButton {
                objectName: "manageExtensions"
                label: "Manage in Login Items & Extensions"
                symbol: "arrow.up.forward.app"
                buttonStyle: "bordered"
                wrapLabel: true
                onClicked: root.links.openLoginItemsExtensions()
                Layout.fillWidth: true
                // Whole pixels: a layout rounds the width down, which would wrap the label.
                Layout.maximumWidth: Math.min(root.columnWidth, Math.ceil(implicitWidth))
            }

            Divider {}

            SectionLabel {
                objectName: "extensionCountHeading"
                text: root.detail.countHeading
                Layout.bottomMargin: 0
            }
            // The column's spacing before the first member.
            Item {
                Layout.preferredHeight: 0
            }
        }

        ListView {
            id: members
            objectName: "extensionMembers"
            clip: true
            model: root.detail.members
            spacing: 16
            bottomMargin: 18
            boundsBehavior: Flickable.StopAtBounds
            // The view's own (invisible) highlight follows the current row
            // at once: animated, it would draw frames for a second after
            // the pane is shown.
            highlightMoveDuration: 0
            highlightResizeDuration: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: PaneScrollBar {}

            delegate: ExtensionRow {
                x: 18
                width: root.columnWidth
                byApp: root.detail.byApp
                onMenuRequested: (id, at) => extensionMenu.openExtensionMenu(id, at)
            }
        }
    }

    EntryMenu {
        id: extensionMenu
        objectName: "extensionContextMenu"
        menus: root.menus
    }
}
