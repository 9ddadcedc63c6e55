import QtQuick
import QtQuick.Layouts
import Quillmere

// What the last scan could not read, told once per problem, and what went
// wrong with the journal, the baseline or the settings.
Rectangle {
    id: root

    required property Links links
    required property Journal journal
    required property AppSettings settings
    // The last-review snapshot's error, or null.
    required property var snapshotError
    required property IssueBarState issueState

    objectName: "issueBar"
    implicitHeight: column.implicitHeight + 16
    color: issueState.hasAccessIssue ? Theme.fill(Theme.orange, 0.16) : Theme.controlBackground

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 6

        RowLayout {
            objectName: "accessRow"
            visible: root.issueState.hasAccessIssue
            spacing: 10
            Layout.fillWidth: true
            SymbolLabel {
                symbol: "lock.trianglebadge.exclamationmark"
                text: "Some data needs Full Disk Access — Location and system-level permissions may be missing."
                pointSize: Theme.caption
                weight: Theme.medium
                Layout.fillWidth: true
            }
            Item {
                implicitWidth: 8
            }
            QmButton {
                label: "Open Full Disk Access"
                controlSize: "small"
                onClicked: root.links.openFullDiskAccessSettings()
            }
        }

        Repeater {
            model: root.issueState.issues
            delegate: ColumnLayout {
                id: summary

                required property string summaryId
                required property string message
                required property var advice
                required property string sourcesText

                objectName: "issue-" + summaryId
                spacing: 6
                Layout.fillWidth: true

                // A Tab stop, so that a keyboard user also learns the stores:
                // the tooltip shows on focus and the description names them.
                Item {
                    id: summaryItem
                    objectName: "issueSummary"
                    implicitWidth: summaryLabel.implicitWidth
                    implicitHeight: summaryLabel.implicitHeight
                    Layout.fillWidth: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: summary.message
                    Accessible.description: summary.sourcesText
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -2
                        radius: 4
                        color: "transparent"
                        border.color: Theme.accent
                        border.width: 2
                        visible: summaryItem.activeFocus
                    }
                    SymbolLabel {
                        id: summaryLabel
                        anchors.fill: parent
                        symbol: "exclamationmark.triangle"
                        text: summary.message
                        pointSize: Theme.caption
                        wrapMode: Text.Wrap
                    }
                    Tip {
                        objectName: "sourcesTip"
                        text: summary.sourcesText
                        showOnFocus: true
                    }
                }
                PlainLabel {
                    objectName: "advice"
                    visible: summary.advice !== null && summary.advice !== undefined
                    text: visible ? summary.advice : ""
                    color: Theme.secondary
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        SymbolLabel {
            objectName: "journalErrorLine"
            visible: root.journal.journalError !== null && root.journal.journalError !== undefined
            symbol: "exclamationmark.triangle"
            text: visible ? root.journal.journalError : ""
            pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SymbolLabel {
            objectName: "snapshotErrorLine"
            visible: root.snapshotError !== null && root.snapshotError !== undefined
            symbol: "exclamationmark.triangle"
            text: visible ? root.snapshotError : ""
            pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SymbolLabel {
            objectName: "settingsErrorLine"
            visible: root.settings.settingsError !== null && root.settings.settingsError !== undefined
            symbol: "exclamationmark.triangle"
            text: visible ? root.settings.settingsError : ""
            pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
