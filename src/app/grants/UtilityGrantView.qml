pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The page of Recent changes, Needs attention and High risk: the banner and
// the note where the section has them, then the section's list beside the
// detail of the selected grant, or the section's empty message. The list
// model is keyed by grant, so a rescan keeps the current row, the scroll
// position and an open menu.
// A focus scope resting on the list: Right moves into the detail pane, and
// Left from there comes back to the list.
FocusScope {
    id: root

    // The section's list model (already searched and sorted by the model).
    required property KeyedListModel grants
    required property Selection selection
    required property ConfirmedActions actions
    required property Links links
    required property Journal journal
    // The grants' right-click menus.
    required property RowMenus menus
    // The selected grant's detail.
    required property SelectedGrantDetail grantDetail
    // How many grants belong to apps that are gone, for the banner.
    required property int missingGrantCount
    required property string missingGrantsText
    // The grants gone since the last review, for the note.
    required property KeyedListModel removedGrants
    required property string emptyText
    property bool showDeletedAppsCleanup: false
    property bool showRemoved: false

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BoundLoader {
            active: root.showDeletedAppsCleanup && root.missingGrantCount > 0
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: 0
                DeletedAppsBanner {
                    message: root.missingGrantsText
                    onHelpRequested: root.selection.showCleanupHelp()
                    Layout.fillWidth: true
                }
                Divider {}
            }
        }

        BoundLoader {
            active: root.showRemoved && root.removedGrants.count > 0
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: 0
                RemovedGrantsNote {
                    removed: root.removedGrants
                    // A third of the page at most, the rest for the section's list.
                    maximumRowsHeight: Math.max(120, root.height / 3)
                    Layout.fillWidth: true
                }
                Divider {}
            }
        }

        EmptySelection {
            visible: root.grants.count === 0
            text: root.emptyText
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 24
        }

        SplitView {
            objectName: "grantSplit"
            visible: root.grants.count > 0
            orientation: Qt.Horizontal
            Layout.fillWidth: true
            Layout.fillHeight: true

            KeyedListView {
                id: list
                objectName: "grantList"
                focus: true
                SplitView.minimumWidth: 340
                SplitView.fillWidth: true
                clip: true
                model: root.grants
                spacing: 0
                topMargin: 4
                bottomMargin: 4
                ScrollBar.vertical: PaneScrollBar {}
                selectedKey: root.selection.selectedGrantID
                onKeyChosen: (id) => root.selection.selectedGrantID = id === "" ? null : id
                Accessible.name: "Permissions"
                Keys.onRightPressed: detail.focusFirst()
                onMenuKeyPressed: (row) => grantMenu.openGrantMenu((row as UtilityGrantRow).grantID, row)
                delegate: UtilityGrantRow {
                    id: grantRow
                    selected: root.selection.selectedGrantID === grantRow.grantID
                    width: ListView.view.width - 8
                    x: 4
                    onChosen: (id) => list.choose(id)
                    onMenuRequested: (id) => grantMenu.openGrantMenu(id, null)
                }
            }

            DetailView {
                id: detail
                shown: root.grantDetail
                actions: root.actions
                links: root.links
                journal: root.journal
                SplitView.minimumWidth: 360
                SplitView.preferredWidth: 440
                Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    EntryMenu {
        id: grantMenu
        objectName: "grantContextMenu"
        menus: root.menus
    }
}
