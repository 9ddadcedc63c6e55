import QtQuick
import QtQuick.Layouts
import Quillmere

// What Quillmere can and cannot see in this build, with the System Settings
// pages for what it cannot show. "Done", the default action, closes it.
SheetPage {
    id: root

    required property Links links
    required property WindowState windowState
    readonly property bool appStoreMode: windowState.appStoreMode
    readonly property bool extensionsEnabled: windowState.extensionsEnabled

    objectName: "coverageView"
    implicitWidth: 580
    implicitHeight: 560
    defaultButton: done

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            PlainLabel {
                text: "What Quillmere can and can't see"
                font.pointSize: Theme.title2
                font.weight: Theme.semibold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainLabel {
                text: "Quillmere reads the system stores that hold privacy permissions. A few capabilities live in other parts of macOS with no readable per-app record — so if you don't see them here, check System Settings rather than assume an app has none."
                color: Theme.secondary
                font.pointSize: Theme.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Divider {}

        ScrollArea {
            id: scroll
            objectName: "coveragePoints"
            Accessible.name: "What Quillmere can and can't see"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 14

                Item {
                    implicitHeight: 2
                }
                OnboardingPoint {
                    visible: root.appStoreMode
                    icon: "checkmark.seal"
                    title: "Covered — the high-risk, system-level permissions"
                    detail: "Accessibility, Full Disk Access, Screen Recording, Input Monitoring, Developer Tools and App Management — the grants that can do the most (control your Mac, read every file, watch your screen, log your keystrokes). Unfamiliar ones are shown too, flagged “Unrecognized.”"
                }
                OnboardingPoint {
                    visible: root.appStoreMode
                    icon: "lock.shield"
                    title: "Why this App Store version is focused"
                    detail: "To stay in Apple's sandbox, this version reads only macOS's system permission database. Per-user permissions — Camera, Microphone, Contacts, Calendars, Photos, Location, Notifications — live in a file the sandbox can't reach; manage those in System Settings ▸ Privacy & Security. (The direct-download Quillmere shows them all.) Everything here is read-only and never leaves your Mac."
                }
                OnboardingPoint {
                    visible: !root.appStoreMode
                    icon: "checkmark.seal"
                    title: "Covered"
                    detail: "Camera, Microphone, Screen Recording, Accessibility, Full Disk Access, Automation, Contacts, Calendars, Photos, Input Monitoring and other TCC permissions — plus Location (read from locationd) and Notifications (read from ncprefs). Unfamiliar TCC permissions are shown too, flagged “Unrecognized.”"
                }
                OnboardingPoint {
                    icon: "wifi.exclamationmark"
                    title: "Local Network — not shown"
                    detail: "macOS enforces this in the network layer and keeps no readable per-app record, so Quillmere can't list who has it. Review it directly in System Settings."
                }
                OnboardingPoint {
                    visible: root.extensionsEnabled
                    icon: "puzzlepiece.extension"
                    title: "Extensions — shown in the Extensions tab"
                    detail: "App extensions (File Providers, Finder, Sharing, Quick Look and more) are listed in the Extensions tab, read from several macOS registries. A few that use other mechanisms (e.g. legacy Spotlight importers) may not appear, and Quillmere shows their on/off state but doesn't change it — manage them in Login Items & Extensions. Login items and privileged helpers aren't privacy permissions and live in their own settings."
                }
                OnboardingPoint {
                    visible: !root.extensionsEnabled
                    icon: "puzzlepiece.extension"
                    title: "Extensions — not in this version"
                    detail: "This Quillmere build leaves out the Extensions list. To review app extensions (File Providers, Finder, Sharing, Quick Look and more), open System Settings ▸ Login Items & Extensions, or use the full Quillmere."
                }
                Item {
                    implicitHeight: 2
                }
            }
        }

        // One row: at the regular size the three labels are wider than the
        // sheet, so the two System Settings buttons take the small one.
        RowLayout {
            objectName: "coverageButtons"
            spacing: 8
            Layout.fillWidth: true
            QmButton {
                label: "Open Local Network Settings"
                controlSize: "small"
                onClicked: root.links.openPrivacyPane("Privacy_LocalNetwork")
            }
            QmButton {
                label: "Login Items & Extensions"
                controlSize: "small"
                onClicked: root.links.openSettingsExtension("com.apple.LoginItems-Settings.extension")
            }
            Item {
                Layout.fillWidth: true
            }
            QmButton {
                id: done
                label: "Done"
                buttonStyle: "prominent"
                onClicked: root.dismissRequested()
            }
        }
    }
}
