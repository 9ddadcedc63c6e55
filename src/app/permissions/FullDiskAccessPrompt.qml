import QtQuick
import QtQuick.Layouts
import Quillmere

// What the Permissions list shows in the App Store edition while the system
// database is refused: why it needs Full Disk Access and the way to grant it.
ColumnLayout {
    id: root

    signal settingsRequested()

    objectName: "fullDiskAccessPrompt"
    spacing: 6
    SymbolLabel {
        symbol: "lock.shield"
        text: "See which apps hold high-risk permissions"
        pointSize: Theme.callout
        weight: Theme.medium
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 8
    }
    PlainLabel {
        text: "This is the one view that needs Full Disk Access, to read which apps hold system-level permissions like Accessibility, Screen Recording, and Input Monitoring. Everything else in Quillmere works without it."
        font.pointSize: Theme.caption
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
    }
    QmButton {
        objectName: "openFullDiskAccess"
        label: "Open Full Disk Access"
        controlSize: "small"
        onClicked: root.settingsRequested()
        Layout.leftMargin: 12
        Layout.topMargin: 2
    }
    PlainLabel {
        text: "After granting it, quit and reopen Quillmere."
        font.pointSize: Theme.caption2
        color: Theme.tertiary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 4
    }
}
