pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// The window's root: progress until the first scan is applied, then the Full
// Disk Access page or the main layout; the dialog, the alert and the sheets
// sit over every state.
Item {
    id: root

    required property AppModel appModel

    WindowState {
        id: frameState
        selection: root.appModel.selection
        appStoreMode: root.appModel.appStoreMode
        extensionsEnabled: root.appModel.extensionsEnabled
    }

    IssueBarState {
        id: issueBarState
        scan: root.appModel.scan
        journal: root.appModel.journal
        baseline: root.appModel.baseline
        settings: root.appModel.settings
    }

    BoundLoader {
        id: stateLoader
        anchors.fill: parent
        focus: true
        sourceComponent: !root.appModel.scan.hasScanned ? progressState
                       : issueBarState.showFullDiskAccessState ? fullDiskAccessState
                       : mainLayout
    }

    Component {
        id: progressState
        ScanProgress {}
    }

    Component {
        id: fullDiskAccessState
        FullDiskAccessView {
            links: root.appModel.links
            onRefreshRequested: root.appModel.scanning.refresh(false)
        }
    }

    Component {
        id: mainLayout
        ColumnLayout {
            objectName: "mainLayout"
            spacing: 0

            BoundLoader {
                active: issueBarState.showIssueBar
                visible: active
                Layout.fillWidth: true
                sourceComponent: IssueBar {
                    links: root.appModel.links
                    journal: root.appModel.journal
                    settings: root.appModel.settings
                    snapshotError: root.appModel.baseline.snapshotError
                    issueState: issueBarState
                }
            }
            ActionBar {
                scan: root.appModel.scanning
                report: root.appModel.reportExport
                windowState: frameState
                issueState: issueBarState
                onRefreshRequested: root.appModel.scanning.refresh(true)
                onMarkReviewedRequested: root.appModel.baseline.markReviewed()
                Layout.fillWidth: true
            }
            Divider {}
            RowLayout {
                spacing: 0
                Layout.fillWidth: true
                Layout.fillHeight: true

                // Right leaves the sidebar for the pane; a Left that nothing
                // in the pane takes (the lists never do) comes back.
                SidebarView {
                    id: sidebar
                    selection: root.appModel.selection
                    windowState: frameState
                    focus: true
                    Layout.preferredWidth: 200
                    Layout.fillHeight: true
                    Keys.onRightPressed: content.focusPane()
                }
                Divider {
                    vertical: true
                }
                ContentArea {
                    id: content
                    appModel: root.appModel
                    windowState: frameState
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Keys.onLeftPressed: sidebar.forceActiveFocus(Qt.TabFocusReason)
                }
            }
        }
    }

    ConfirmationDialog {
        actions: root.appModel.confirmedActions
    }

    ActionAlert {
        status: root.appModel.statusMessage
    }

    SaveDialog {
        panel: root.appModel.reportExport.savePanel as SavePanel
        folder: frameState.homeFolder
    }

    Sheet {
        objectName: "onboardingSheet"
        shown: root.appModel.selection.isShowingOnboarding
        onDismissed: root.appModel.selection.isShowingOnboarding = false
        pageFile: Qt.resolvedUrl("../guidance/OnboardingView.qml")
        pageProperties: ({ selection: root.appModel.selection, links: root.appModel.links, windowState: frameState })
    }

    Sheet {
        objectName: "cleanupHelpSheet"
        shown: root.appModel.selection.isShowingCleanupHelp
        onDismissed: root.appModel.selection.isShowingCleanupHelp = false
        pageFile: Qt.resolvedUrl("../guidance/CleanupHelpView.qml")
        pageProperties: ({ links: root.appModel.links, windowState: frameState })
    }

    Sheet {
        objectName: "coverageSheet"
        shown: root.appModel.selection.isShowingCoverage
        onDismissed: root.appModel.selection.isShowingCoverage = false
        pageFile: Qt.resolvedUrl("../guidance/CoverageView.qml")
        pageProperties: ({ links: root.appModel.links, windowState: frameState })
    }
}
