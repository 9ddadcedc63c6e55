import QtQuick
import QtQuick.Layouts
import Quillmere

// The note under the Permissions list of the App Store edition: why only
// system-level permissions are listed.
ColumnLayout {
    objectName: "appStoreNote"
    spacing: 8
    SymbolLabel {
        symbol: "lock.shield"
        text: "Why only these are listed"
        pointSize: Theme.callout
        weight: Theme.medium
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 12
    }
    PlainLabel {
        text: "This App Store version shows the system-level permissions macOS keeps in its system database — the high-risk grants that can do the most: control your Mac, read every file, record your screen, or log your keystrokes."
        font.pointSize: Theme.caption
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
    }
    PlainLabel {
        text: "Per-user permissions — Camera, Microphone, Contacts, Calendars, Photos, Location and Notifications — live in a separate database the sandbox can't read. Manage those in System Settings › Privacy & Security."
        font.pointSize: Theme.caption
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 4
    }
}
