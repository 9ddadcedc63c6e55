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
        model: root.appModel
    }

    BoundLoader {
        id: stateLoader
        anchors.fill: parent
        focus: true
        sourceComponent: !root.appModel.scan.hasScanned ? progressState
                       : frameState.showFullDiskAccessState ? fullDiskAccessState
                       : mainLayout
    }

    Component {
        id: progressState
        ScanProgress {}
    }

    Component {
        id: fullDiskAccessState
        FullDiskAccessView {
            actions: root.appModel.grantActions
            onRefreshRequested: root.appModel.scanning.refresh(false)
        }
    }

    Component {
        id: mainLayout
        ColumnLayout {
            objectName: "mainLayout"
            spacing: 0

            BoundLoader {
                active: frameState.showIssueBar
                visible: active
                Layout.fillWidth: true
                sourceComponent: IssueBar {
                    actions: root.appModel.grantActions
                    journal: root.appModel.journal
                    settings: root.appModel.settings
                    snapshotError: root.appModel.baseline.snapshotError
                    windowState: frameState
                }
            }
            ActionBar {
                scan: root.appModel.scanning
                actions: root.appModel.grantActions
                windowState: frameState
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
        actions: root.appModel.grantActions
        windowState: frameState
    }

    ActionAlert {
        actions: root.appModel.grantActions
    }

    SaveDialog {
        panel: root.appModel.grantActions.savePanel as SavePanel
        folder: frameState.homeFolder
    }

    Sheet {
        objectName: "onboardingSheet"
        shown: root.appModel.selection.isShowingOnboarding
        onDismissed: root.appModel.selection.isShowingOnboarding = false
        page: Component {
            OnboardingView {
                selection: root.appModel.selection
                actions: root.appModel.grantActions
                windowState: frameState
            }
        }
    }

    Sheet {
        objectName: "cleanupHelpSheet"
        shown: root.appModel.selection.isShowingCleanupHelp
        onDismissed: root.appModel.selection.isShowingCleanupHelp = false
        page: Component {
            CleanupHelpView {
                actions: root.appModel.grantActions
                windowState: frameState
            }
        }
    }

    Sheet {
        objectName: "coverageSheet"
        shown: root.appModel.selection.isShowingCoverage
        onDismissed: root.appModel.selection.isShowingCoverage = false
        page: Component {
            CoverageView {
                actions: root.appModel.grantActions
                windowState: frameState
            }
        }
    }
}
