import QtQuick
import QtQuick.Layouts
import Quillmere

// The welcome sheet: what Quillmere is for, that it keeps everything on this
// Mac and changes nothing by itself, and (outside the App Store edition) why
// it needs Full Disk Access. "Get Started" records that it was seen.
SheetPage {
    id: root

    required property Selection selection
    required property Links links
    required property WindowState windowState
    readonly property bool appStoreMode: windowState.appStoreMode

    objectName: "onboardingView"
    implicitWidth: 520
    implicitHeight: 470
    defaultButton: getStarted

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 18

        Symbol {
            name: "checklist"
            size: 40
            color: Theme.accent
            Layout.alignment: Qt.AlignHCenter
        }

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            PlainLabel {
                text: "Welcome to Quillmere"
                font.pointSize: Theme.title2
                font.weight: Theme.semibold
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.alignment: Qt.AlignHCenter
            }
            PlainLabel {
                objectName: "welcomeSubtitle"
                text: root.appStoreMode ? "See which of your apps you can trust — and what they can access."
                                        : "A calm, local record of what your apps are allowed to access."
                color: Theme.secondary
                font.pointSize: Theme.callout
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            spacing: 12
            Layout.fillWidth: true

            OnboardingPoint {
                visible: root.appStoreMode
                icon: "checkmark.shield"
                title: "Checks who signed your apps"
                detail: "Flags software from developers macOS can't identify."
            }
            OnboardingPoint {
                icon: "lock.shield"
                title: "Local and private"
                detail: "Everything stays on this Mac. No analytics, no uploads, no account, and it never records your screen, keystrokes, or files."
            }
            // A build that can reset a permission says when it does.
            OnboardingPoint {
                icon: "eye.slash"
                title: root.appStoreMode ? "Read-only by design" : "Nothing changes without you"
                detail: root.appStoreMode
                        ? "Quillmere never changes a permission or setting — it shows you what to review and sends you to System Settings to make any change yourself."
                        : "Quillmere never changes a permission or setting by itself — it shows you what to review, resets a permission only after you confirm, and sends you to System Settings for everything else."
            }
            OnboardingPoint {
                visible: !root.appStoreMode
                icon: "externaldrive"
                title: "Why Full Disk Access?"
                detail: "macOS keeps the permission database in a protected location. Quillmere needs Full Disk Access only to read it."
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            QmButton {
                visible: !root.appStoreMode
                label: "Open Full Disk Access settings"
                onClicked: root.links.openFullDiskAccessSettings()
            }
            Item {
                Layout.fillWidth: true
            }
            QmButton {
                id: getStarted
                label: "Get Started"
                buttonStyle: "prominent"
                onClicked: root.selection.completeOnboarding()
            }
        }
    }
}
