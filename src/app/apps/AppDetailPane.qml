pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// Everything known about one app: who it is and whether it is trusted, its
// signature or a note that it is gone, the permissions it holds, those turned
// off since the last review and those it was refused, its extensions, and a
// link to what the app cannot see. "Select an app" when there is none.
Item {
    id: root

    // The model's detail of the app to show (an AppGroupDetail).
    required property AppGroupDetail detail
    required property Selection selection
    required property AppTrust trust
    required property ConfirmedActions actions
    required property Links links
    // The permissions' right-click menus.
    required property RowMenus menus
    // The verdict on the shown app's signature: the pane sets its path.
    required property SignatureLookup signature
    property bool extensionsEnabled: true
    // The list beside it has no rows: there is nothing to select.
    property bool listIsEmpty: false
    // Whether the extensions group is open, kept while its group is not made.
    property bool extensionsExpanded: false

    objectName: "appDetailPane"
    implicitWidth: 440

    // Checked only for a bundle that exists, as only then its row shows.
    Binding {
        target: root.signature
        property: "path"
        value: root.detail.pathExists && typeof root.detail.path === "string" ? root.detail.path : ""
    }

    // What the rows of the permission sections ask for.
    function showPermission(service: string) {
        root.selection.showPermission(service)
    }
    function requestDisable(grantID: string) {
        root.actions.requestResetPermission(grantID)
    }
    function openSettings(service: string) {
        root.links.openPermissionSettings(service)
    }

    // The parts below that show only now and then (this message, the fully
    // trusted mark, the turned-off and refused sections, the extensions) are
    // made only while they show: the pane is made afresh with its section.
    BoundLoader {
        active: !root.detail.hasGroup
        visible: active
        anchors.fill: parent
        anchors.margins: 24
        sourceComponent: EmptySelection {
            objectName: "appDetailEmpty"
            text: root.listIsEmpty ? "No apps to show" : "Select an app"
        }
    }

    Flickable {
        id: flick
        objectName: "appDetailScroll"
        visible: root.detail.hasGroup
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PaneScrollBar {}

        ColumnLayout {
            id: column
            x: 18
            y: 18
            width: flick.width - 36
            spacing: 16

            // Icon, name over identifier, and the trust control with "Show in
            // Finder". The buttons stand beside the name where it is whole
            // there, and under it otherwise, so a name is cut only when even
            // the pane's full width is too short. Decided from the texts' own
            // widths and the pane's, never from where the layout put them, so
            // it is laid out once.
            GridLayout {
                id: header
                objectName: "appDetailHeader"
                readonly property real trustWidth: root.detail.isFullyTrusted ? fullyTrusted.implicitWidth
                                                                               : trust.implicitWidth
                readonly property real finderWidth: finder.visible ? finder.implicitWidth : 0
                readonly property real buttonsWidth: trustWidth + (finder.visible ? headerButtons.columnSpacing + finderWidth : 0)
                // The name column's width with the buttons below it.
                readonly property real nameRoom: column.width - icon.Layout.preferredWidth - columnSpacing
                // A pixel to spare: the layout rounds the widths it hands out.
                readonly property bool buttonsBelow: nameRoom - columnSpacing - Math.ceil(buttonsWidth)
                                                     < Math.ceil(nameText.implicitWidth) + 1
                columnSpacing: 12
                rowSpacing: 8
                Layout.fillWidth: true

                AppIcon {
                    id: icon
                    path: root.detail.path
                    Layout.row: 0
                    Layout.column: 0
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                }
                // Takes the free space, while the texts in it are no wider
                // than they need: a name that fits beside the buttons is whole.
                ColumnLayout {
                    spacing: 4
                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                    // Not capped by its texts, so the buttons stay at the trailing edge.
                    Layout.maximumWidth: Infinity
                    AppNameText {
                        id: nameText
                        objectName: "appDetailName"
                        value: root.detail.name
                        isIdentifier: root.detail.nameIsIdentifier
                        selectable: true
                        font.pointSize: Theme.title3
                        font.weight: Theme.semibold
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                    }
                    ValueText {
                        objectName: "appDetailIdentifier"
                        value: root.detail.identifier
                        font.pointSize: Theme.caption
                        color: Theme.secondary
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                    }
                }
                // The trust control and "Show in Finder" side by side; under the
                // name, one goes over the other where even there they do not fit
                // side by side.
                GridLayout {
                    id: headerButtons
                    objectName: "appDetailButtons"
                    readonly property bool stacked: finder.visible && header.buttonsBelow
                        && header.nameRoom < header.buttonsWidth
                    readonly property int edge: header.buttonsBelow ? Qt.AlignLeft : Qt.AlignRight
                    columnSpacing: 12
                    rowSpacing: 4
                    Layout.row: header.buttonsBelow ? 1 : 0
                    Layout.column: header.buttonsBelow ? 1 : 2
                    Layout.alignment: headerButtons.edge | Qt.AlignVCenter

                    BoundLoader {
                        id: fullyTrusted
                        active: root.detail.isFullyTrusted
                        visible: active
                        Layout.row: 0
                        Layout.column: 0
                        Layout.alignment: headerButtons.edge | Qt.AlignVCenter
                        sourceComponent: Item {
                            objectName: "fullyTrustedLabel"
                            implicitWidth: fullyTrustedLabel.implicitWidth
                            implicitHeight: fullyTrustedLabel.implicitHeight
                            Accessible.role: Accessible.StaticText
                            Accessible.name: fullyTrustedLabel.text

                            SymbolLabel {
                                id: fullyTrustedLabel
                                anchors.fill: parent
                                symbol: "checkmark.seal.fill"
                                text: "Fully trusted"
                                color: Theme.green
                                pointSize: Theme.callout
                                weight: Theme.medium
                            }
                            Tip {
                                text: "Always trusted — never auto-untrusted or notified about. Remove it under Settings ▸ Fully trusted apps."
                            }
                        }
                    }
                    QmButton {
                        id: trust
                        objectName: "trustButton"
                        Layout.row: 0
                        Layout.column: 0
                        Layout.alignment: headerButtons.edge | Qt.AlignVCenter
                        visible: !root.detail.isFullyTrusted
                        label: root.detail.isTrusted ? "Trusted" : "Mark Trusted"
                        symbol: root.detail.isTrusted ? "checkmark.seal.fill" : "seal"
                        buttonStyle: "bordered"
                        controlSize: "small"
                        labelColor: root.detail.isTrusted ? Theme.green : Theme.secondary
                        tip: root.detail.isTrusted
                             ? "Trusted with its current permissions. Click to remove. It stops being trusted if it gains a new permission."
                             : "Mark this app as trusted with the permissions it has now."
                        onClicked: root.trust.toggleTrust(root.detail.appKey)
                    }
                    QmButton {
                        id: finder
                        objectName: "showInFinder"
                        Layout.row: headerButtons.stacked ? 1 : 0
                        Layout.column: headerButtons.stacked ? 0 : 1
                        Layout.alignment: headerButtons.edge | Qt.AlignVCenter
                        visible: root.detail.pathExists
                        label: "Show in Finder"
                        symbol: "folder"
                        controlSize: "small"
                        onClicked: root.links.revealPath(root.detail.path)
                    }
                }
            }

            BoundLoader {
                active: root.detail.pathExists
                visible: active
                Layout.fillWidth: true
                sourceComponent: AppSignatureRow {
                    signature: root.signature
                }
            }

            // Made only for an app that is gone.
            BoundLoader {
                active: root.detail.isMissing
                visible: active
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                sourceComponent: RowLayout {
                    objectName: "missingRow"
                    spacing: 8

                    Symbol {
                        name: "questionmark.app.dashed"
                        color: Theme.secondary
                    }
                    PlainLabel {
                        text: "No longer installed — leftover permissions can't be cleared from here."
                        font.pointSize: Theme.caption
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.rightMargin: 8
                    }
                    QmButton {
                        objectName: "hideDeletedAppsButton"
                        label: "Hide deleted apps…"
                        controlSize: "small"
                        onClicked: root.selection.showSetting(FocusableSettings.FocusableSetting.hideDeletedApps)
                    }
                }
            }

            Divider {}

            // The app's grants in three sections, each row acting the same:
            // the granted ones always, the turned-off and refused ones when
            // there are any.
            Repeater {
                model: [
                    { name: "grantedSection", grants: root.detail.granted, heading: "Granted permissions", always: true },
                    { name: "turnedOffSection", grants: root.detail.turnedOff, heading: "Previously enabled — now turned off", always: false },
                    { name: "refusedSection", grants: root.detail.refused, heading: "Requested but not granted", always: false },
                ]
                delegate: BoundLoader {
                    id: grantSection
                    required property var modelData
                    required property int index
                    active: grantSection.modelData.always || grantSection.modelData.grants.count > 0
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: PermissionSection {
                        objectName: grantSection.modelData.name
                        grants: grantSection.modelData.grants
                        heading: grantSection.modelData.heading
                        leadingDivider: grantSection.index > 0
                        // The whole row, not only its button, comes into view.
                        onRowFocused: (row) => KeyboardFocus.revealItem(row)
                        onMenuRequested: (service, grantID, at) => permissionMenu.openFor(service, grantID, at)
                        onNavigate: (service) => root.showPermission(service)
                        onDisableRequested: (grantID) => root.requestDisable(grantID)
                        onSettingsRequested: (service) => root.openSettings(service)
                    }
                }
            }

            BoundLoader {
                active: root.extensionsEnabled && root.detail.extensions.count > 0
                visible: active
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    spacing: 16
                    Divider {}
                    DisclosureGroup {
                        id: extensionsGroup
                        objectName: "extensionsGroup"
                        title: "Extensions (" + root.detail.extensions.count + ")"
                        sectionStyle: true
                        // Open or folded as the user left it for the app before.
                        expanded: root.extensionsExpanded
                        onExpandedEdited: (expanded) => root.extensionsExpanded = expanded
                        Layout.fillWidth: true
                        // The rows are made the first time the group opens, then
                        // kept: folded, as it starts, they would be made only to be hidden.
                        property bool opened: false
                        onExpandedChanged: if (extensionsGroup.expanded) extensionsGroup.opened = true
                        Component.onCompleted: extensionsGroup.opened = extensionsGroup.expanded
                        Repeater {
                            model: extensionsGroup.opened ? root.detail.extensions : null
                            delegate: AppExtensionRow {
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }

            // The first extension scan has not answered: the app's extensions
            // are still being looked for.
            BoundLoader {
                active: root.extensionsEnabled && root.detail.extensionsPending
                visible: active
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    spacing: 16
                    Divider {}
                    RowLayout {
                        objectName: "extensionsPending"
                        spacing: 8
                        Spinner {
                            running: true
                            size: 16
                            padding: 0
                        }
                        PlainLabel {
                            text: "Checking extensions…"
                            color: Theme.secondary
                            font.pointSize: Theme.caption
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            Divider {}

            QmButton {
                id: coverageLink
                objectName: "coverageLink"
                label: root.extensionsEnabled
                       ? "Local Network & login items aren't shown here — what's covered?"
                       : "Local Network, extensions & login items aren't shown here — what's covered?"
                symbol: "info.circle"
                buttonStyle: "plain"
                controlSize: "small"
                labelColor: Theme.secondary
                Layout.topMargin: 2
                Layout.fillWidth: true
                // Whole pixels: a layout rounds the width down, which would wrap the label.
                Layout.maximumWidth: Math.ceil(implicitWidth)
                onClicked: root.selection.showCoverage()
                // Wraps in a narrow pane instead of running past its edge.
                contentItem: RowLayout {
                    spacing: 5
                    Symbol {
                        name: coverageLink.symbol
                        size: coverageLink.labelSize
                        color: coverageLink.labelColor
                        Layout.alignment: Qt.AlignTop
                    }
                    PlainLabel {
                        text: coverageLink.label
                        color: coverageLink.labelColor
                        font.pointSize: coverageLink.labelSize
                        font.underline: coverageLink.hovered
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    EntryMenu {
        id: permissionMenu
        objectName: "permissionContextMenu"
        menus: root.menus

        function openFor(service, grantID, at) {
            openPermissionMenu(service, grantID, at)
        }
    }
}
