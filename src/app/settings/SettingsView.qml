pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The Settings section: notifications, what the lists show, privacy and the
// product's pages, the advanced settings sheet, and the guidance sheets.
// Every control is bound to the model; the pane keeps nothing of its own.
FocusScope {
    id: root

    required property AppSettings settings
    required property NewGrantNotices notices
    required property Selection selection
    required property WindowState windowState
    // For the advanced sheet's fully trusted apps.
    required property KeyedListModel fullyTrustedApps
    required property AppTrust trust
    // For the fully-trusted app picker's candidates.
    required property Lists lists

    objectName: "pane-settings"

    // Shown to point at one setting (from a button elsewhere that names
    // it): the focus goes there, with its ring, once the pane is in the
    // window.
    function controlOf(setting: int): Item {
        return setting === FocusableSettings.FocusableSetting.hideDeletedApps ? hideDeletedApps : null
    }
    function focusAskedSetting() {
        const control = root.controlOf(root.selection.settingToFocus)
        if (!control || !root.Window.window)
            return
        control.forceActiveFocus(Qt.TabFocusReason)
        root.selection.settingFocused()
    }
    Timer {
        interval: 0
        running: root.selection.settingToFocus !== FocusableSettings.FocusableSetting.none
        onTriggered: root.focusAskedSetting()
    }

    ScrollArea {
        id: scroll
        objectName: "settingsScroll"
        anchors.fill: parent
        Accessible.name: "Settings"

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 18

            Item {
                implicitHeight: 2
            }

            FormSection {
                objectName: "settingsSection"
                title: "Notifications"
                Layout.leftMargin: 24
                Layout.rightMargin: 24

                FormToggle {
                    label: "Notify me when an app gains a permission"
                    value: root.settings.notifyOnNewGrants
                    onEdited: (value) => root.settings.notifyOnNewGrants = value
                }
                FormCaption {
                    text: "Off by default. When on, Quillmere posts a heads-up notification as new permissions are granted (while the app is running). Tapping it selects that grant."
                }
                QmButton {
                    label: "Send test notification"
                    Layout.alignment: Qt.AlignLeft
                    onClicked: root.notices.sendTestNotification()
                }
            }

            FormSection {
                objectName: "settingsSection"
                title: "View"
                Layout.leftMargin: 24
                Layout.rightMargin: 24

                FormToggle {
                    label: "Show all permissions (including automatic ones)"
                    value: root.settings.showAllPermissions
                    onEdited: (value) => root.settings.showAllPermissions = value
                }
                FormCaption {
                    text: "Off by default. macOS grants some access automatically — via entitlements or system policy — and keeps internal access types that never appear in System Settings. Off shows only the standard permissions you granted; on adds the rest (automatic ones are tagged “Automatic”)."
                }
                FormToggle {
                    id: hideDeletedApps
                    objectName: "hideDeletedAppsToggle"
                    label: "Hide permissions from deleted apps"
                    value: root.settings.hideDeletedApps
                    onEdited: (value) => root.settings.hideDeletedApps = value
                }
                FormCaption {
                    text: "Off by default. Leftover permissions from apps no longer on this Mac are surfaced so you can clean them up. Turn on to hide them from both the Apps and Permissions views."
                }
            }

            FormSection {
                objectName: "settingsSection"
                title: "Privacy & Support"
                Layout.leftMargin: 24
                Layout.rightMargin: 24

                FormCaption {
                    objectName: "privacyCaption"
                    text: "Quillmere has no network access. It contains no networking code of its own and opens no connection to the internet — nothing you see here leaves your Mac."
                }
                // Only with a web site to go to.
                InfoLink {
                    visible: root.settings.productPages.available
                    title: "Privacy Policy"
                    systemImage: "hand.raised"
                    onClicked: root.settings.productPages.open("privacy")
                }
                InfoLink {
                    visible: root.settings.productPages.available
                    title: "Support"
                    systemImage: "envelope"
                    onClicked: root.settings.productPages.open("support")
                }
            }

            FormSection {
                objectName: "settingsSection"
                title: "Advanced"
                Layout.leftMargin: 24
                Layout.rightMargin: 24

                QmButton {
                    label: "Advanced Settings…"
                    Layout.alignment: Qt.AlignLeft
                    onClicked: root.selection.isShowingAdvanced = true
                }
                FormCaption {
                    text: "Power-user toggles, plus the fully-trusted apps list."
                }
            }

            FormSection {
                objectName: "settingsSection"
                title: "About"
                Layout.leftMargin: 24
                Layout.rightMargin: 24

                InfoLink {
                    title: "Show the welcome screen"
                    systemImage: "hand.wave"
                    onClicked: root.selection.showOnboarding()
                }
                InfoLink {
                    title: "Removing leftover permissions"
                    systemImage: "questionmark.circle"
                    onClicked: root.selection.showCleanupHelp()
                }
                InfoLink {
                    title: "What Quillmere can see"
                    systemImage: "info.circle"
                    onClicked: root.selection.showCoverage()
                }
            }

            Item {
                implicitHeight: 6
            }
        }
    }

    Sheet {
        objectName: "advancedSheet"
        shown: root.selection.isShowingAdvanced
        onDismissed: root.selection.isShowingAdvanced = false
        page: Component {
            AdvancedSettingsView {
                settings: root.settings
                windowState: root.windowState
                fullyTrustedApps: root.fullyTrustedApps
                trust: root.trust
                lists: root.lists
            }
        }
    }
}
