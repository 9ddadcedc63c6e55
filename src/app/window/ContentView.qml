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
            appModel: root.appModel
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
                    appModel: root.appModel
                    windowState: frameState
                }
            }
            ActionBar {
                appModel: root.appModel
                windowState: frameState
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
                    appModel: root.appModel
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
        appModel: root.appModel
        windowState: frameState
    }

    ActionAlert {
        appModel: root.appModel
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
                appModel: root.appModel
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
                appModel: root.appModel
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
                appModel: root.appModel
                windowState: frameState
            }
        }
    }
}
