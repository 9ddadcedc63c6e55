import QtQuick
import QtQuick.Layouts
import Quillmere

// How to clear the permissions a deleted app leaves behind, easiest first,
// and that leaving them is harmless. "Done", the default action, closes it.
SheetPage {
    id: root

    required property Links links
    required property WindowState windowState

    objectName: "cleanupHelpView"
    implicitWidth: 560
    implicitHeight: 540
    defaultButton: done

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            PlainLabel {
                text: "Removing leftover permissions"
                font.pointSize: Theme.title2
                font.weight: Theme.semibold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainLabel {
                text: "When you delete an app, macOS keeps its privacy permissions in a protected database. Deleting the app's files doesn't remove them — they're database entries, not files. Here's how to clear the leftovers, easiest first."
                color: Theme.secondary
                font.pointSize: Theme.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Divider {}

        ScrollArea {
            id: scroll
            objectName: "cleanupPoints"
            Accessible.name: "Removing leftover permissions"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 14

                Item {
                    implicitHeight: 2
                }
                // Only a build with the Disable button points to it.
                OnboardingPoint {
                    icon: "1.circle"
                    title: "If the app is still installed"
                    detail: root.windowState.appStoreMode
                            ? "Turn it off in System Settings ▸ Privacy & Security: pick the permission, then switch the app off."
                            : "Use the Disable button right here in Quillmere."
                }
                OnboardingPoint {
                    icon: "2.circle"
                    title: "Deleted app — Camera, Microphone, Photos, Contacts, Calendars, Location…"
                    detail: "Click Remove in Settings, then in System Settings ▸ Privacy & Security pick the permission, select the app, and click the – (minus) button."
                }
                OnboardingPoint {
                    icon: "3.circle"
                    title: "Deleted app — Accessibility, Screen Recording, Input Monitoring, Full Disk Access"
                    detail: "These system-level ones usually don't appear in Settings once the app is gone, and macOS won't let you reset them by name for an app that's no longer installed. The clean fix is to reinstall the app, remove its permission in Settings, then uninstall."
                }
                OnboardingPoint {
                    icon: "checkmark.circle"
                    title: "Or just leave it"
                    detail: "A permission for an app that no longer exists can't be used by anything — it's harmless leftover clutter, not a security risk. Removing it is purely for tidiness."
                }
                Item {
                    implicitHeight: 2
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            QmButton {
                label: "Open Privacy Settings"
                onClicked: root.links.openPrivacySettings()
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
