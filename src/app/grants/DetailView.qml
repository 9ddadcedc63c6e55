pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The selected grant: who holds it, its facts, the fitting actions, the
// journal and the raw values; "No selection" when none is selected.
// A focus scope, so coming back to the pane returns to its last control.
FocusScope {
    id: root

    // The selected grant. It keeps the last grant's values when the selection
    // goes, so the content never reads a half-cleared grant before it is
    // taken down.
    required property SelectedGrantDetail shown
    required property ConfirmedActions actions
    required property Links links
    required property Journal journal

    // Another grant starts at the top, with its header and main button in view.
    readonly property string shownID: shown.id
    onShownIDChanged: if (content.item) content.item.contentY = 0

    objectName: "detailView"
    implicitWidth: 440

    // For a Right key in the list beside the pane.
    function focusFirst() {
        KeyboardFocus.enter(root)
    }

    function stateTitle(state) {
        return state.split(" ").map(w => w.length ? w[0].toUpperCase() + w.slice(1).toLowerCase() : w).join(" ")
    }

    PlainLabel {
        objectName: "noSelection"
        visible: !root.shown.hasGrant
        anchors.centerIn: parent
        text: "No selection"
        color: Theme.secondary
    }

    BoundLoader {
        id: content
        objectName: "detailContent"
        anchors.fill: parent
        anchors.margins: 18
        // The clip would cut the focus ring of a control as wide as the
        // content: the scrolled area reaches past the content by the ring.
        anchors.leftMargin: 18 - 4
        anchors.rightMargin: 18 - 4
        focus: true
        active: root.shown.hasGrant
        // Scrolls only when the window is too short for the whole pane, so
        // that the raw block is never cut off.
        sourceComponent: Flickable {
            id: flick
            objectName: "detailScroll"
            clip: true
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            // In the pane's margin beside the column, clear of its text.
            ScrollBar.vertical: PaneScrollBar {
                parent: flick.parent
                anchors.top: flick.top
                anchors.left: flick.right
                anchors.bottom: flick.bottom
            }

            ColumnLayout {
                id: column
                x: 4
                width: flick.width - 8
                height: Math.max(implicitHeight, flick.height)
                spacing: 16

                HeaderView {
                    grant: root.shown
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    QmButton {
                        objectName: "showAppInFinder"
                        visible: root.shown.canReveal
                        label: "Show app in Finder"
                        symbol: "folder"
                        controlSize: "small"
                        onClicked: root.links.revealInFinder(root.shown.id)
                    }
                    QmButton {
                        readonly property bool removeInSettings: !root.shown.offersDisable
                        objectName: "detailPrimaryAction"
                        label: removeInSettings ? "Remove in Settings" : "Disable this permission"
                        symbol: removeInSettings ? "arrow.up.forward.app" : "minus.circle.fill"
                        destructive: !removeInSettings
                        buttonStyle: "prominent"
                        controlSize: "large"
                        Layout.fillWidth: true
                        onClicked: removeInSettings ? root.links.openPermissionSettings(root.shown.service)
                                                    : root.actions.requestResetPermission(root.shown.id)
                    }
                }

                Divider {}

                ColumnLayout {
                    objectName: "detailFacts"
                    spacing: 8
                    Layout.fillWidth: true
                    InfoRow { label: "Permission"; value: root.shown.permission; Layout.fillWidth: true }
                    InfoRow {
                        label: "Risk"
                        value: RiskBands.name(root.shown.riskBand)
                        Layout.fillWidth: true
                    }
                    InfoRow { label: "State"; value: root.stateTitle(root.shown.state); Layout.fillWidth: true }
                    InfoRow {
                        visible: root.shown.targetName !== null && root.shown.targetName !== undefined
                        label: "Target"
                        value: visible ? root.shown.targetName : ""
                        Layout.fillWidth: true
                    }
                    InfoRow { label: "Modified"; value: root.shown.modified; Layout.fillWidth: true }
                    InfoRow { label: "File"; value: root.shown.isMissing ? "Missing" : "Present"; Layout.fillWidth: true }
                    InfoRow {
                        visible: typeof root.shown.appPath === "string"
                        label: "Path"
                        value: visible ? root.shown.appPath : ""
                        Layout.fillWidth: true
                    }
                    PlainLabel {
                        objectName: "detailExplanation"
                        text: root.shown.explanation
                        font.pointSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                    }
                }

                Divider {}

                JournalEditor {
                    journal: root.journal
                    grant: root.shown
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                Divider {}

                RawGrantDetails {
                    rows: root.shown.rawRows
                }
            }
        }
    }
}
