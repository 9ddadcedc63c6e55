pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The list column of the Extensions section: the grouping picker, the total
// and the info button over one row per group. Writes only the grouping and
// the selected group.
FocusScope {
    id: root

    required property Extensions extensions
    readonly property KeyedListModel groups: extensions.extensionGroupModel
    // The group the detail shows: the picked one, else the first.
    readonly property string shownID: extensions.extensionDetail.groupID
    property bool showInfo: false

    objectName: "extensionListPane"
    implicitWidth: 300

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8

            SegmentedControl {
                objectName: "extensionGrouping"
                options: ["By Extension", "By App"]
                current: root.extensions.extensionGrouping
                accessibleName: "Group extensions"
                onPicked: (value) => root.extensions.extensionGrouping = value
            }
            Item {
                Layout.fillWidth: true
            }
            // No count until the first scan has one: a "0" beside
            // "Scanning…" would say there are none.
            PlainLabel {
                objectName: "extensionTotal"
                visible: root.extensions.hasScanned
                text: root.extensions.extensionCount
                font.pointSize: Theme.caption
                color: Theme.secondary
                Accessible.name: root.extensions.extensionCountText
            }
            QmButton {
                id: infoButton
                objectName: "extensionsInfoButton"
                symbol: "info.circle"
                buttonStyle: "borderless"
                tip: "About this list and its limits"
                Accessible.name: "About this list and its limits"
                onClicked: root.showInfo = !root.showInfo

                Popover {
                    objectName: "extensionsInfoPopover"
                    target: infoButton
                    arrowEdge: "top"
                    shown: root.showInfo
                    width: 360
                    padding: 16
                    onDismissed: root.showInfo = false
                    contentItem: ExtensionsInfoPopover {}
                }
            }
        }

        Divider {}

        ColumnLayout {
            objectName: "extensionsEmpty"
            visible: root.extensions.extensionCount === 0
            spacing: 8
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                Layout.fillHeight: true
            }
            // Until the first extension scan answers, the list is being looked for.
            Spinner {
                indicatorName: "extensionsScanning"
                running: !root.extensions.hasScanned
                Layout.alignment: Qt.AlignHCenter
            }
            Symbol {
                visible: root.extensions.hasScanned
                name: "puzzlepiece.extension"
                size: Theme.largeTitle
                color: Theme.secondary
                Layout.alignment: Qt.AlignHCenter
            }
            PlainLabel {
                objectName: "extensionsEmptyText"
                text: root.extensions.hasScanned ? "No app extensions found." : "Scanning…"
                color: Theme.secondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
            }
            Item {
                Layout.fillHeight: true
            }
        }

        KeyedListView {
            id: list
            objectName: "extensionGroupList"
            visible: root.extensions.extensionCount > 0
            focus: true
            clip: true
            model: root.groups
            spacing: 0
            topMargin: 4
            bottomMargin: 4
            ScrollBar.vertical: PaneScrollBar {}
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The keyboard's row is the shown group, so assistive technology
            // reads the row the arrows picked.
            selectedKey: root.shownID
            onKeyChosen: (id) => root.extensions.selectedExtensionGroupID = id === "" ? null : id

            Accessible.name: "Extension groups"

            delegate: ExtensionGroupRow {
                id: row
                width: ListView.view.width - 8
                x: 4
                selected: row.groupID === root.shownID
                onChosen: (id) => list.choose(id)
            }

        }
    }
}
