import QtQuick
import QtQuick.Layouts
import Quillmere

// One installed app of the App Security checkup: icon, name and signer, then
// the permissions link, the mark-safe button and the status badge. A click
// anywhere but the button opens the app's permissions. The first row of a
// section carries the section's heading above it.
// The heading and the card are placed by bindings, not by a Column, so that a
// row the list reuses for another app (a heading shown or gone) has its new
// height at once, before the list places the rows after it.
Item {
    id: root

    // The row's roles of the checkup's list model.
    required property string name
    required property var bundleID
    required property string path
    required property string trust
    required property string signerText
    required property string securityKey
    required property bool isSecurityTrusted
    required property bool hasPermissions
    required property bool canShowPermissions
    required property bool canMarkSafe
    // The key of the row's section, and its heading on the section's first row.
    required property string section
    required property string heading
    required property string badgeText
    required property int badgeTone
    required property string badgeTip
    // The keyboard's current row of the list, drawn while the list has focus.
    property bool isCurrent: false
    property bool showFocus: false

    signal menuRequested()
    signal pressed()
    // The holder acts on these: show the app in the Apps section, mark it
    // safe or unmark it.
    signal showAppRequested(string bundleID)
    signal markToggled(string securityKey)

    // Asks to show the app in the Apps section; nothing for an app without
    // permissions or without a bundle identifier.
    function openPermissions() {
        if (canShowPermissions)
            showAppRequested(bundleID)
    }

    function toggleMark() {
        if (canMarkSafe)
            markToggled(securityKey)
    }

    // The list hands its focus to its current row.
    readonly property bool selected: isCurrent

    objectName: "securitySection-" + section
    implicitHeight: card.y + card.height
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + signerText + ", " + badgeText

    PlainLabel {
        id: heading
        objectName: "securitySectionTitle-" + root.section
        visible: root.heading !== ""
        width: root.width
        text: root.heading
        font.pointSize: Theme.callout
        font.weight: Theme.semibold
        color: Theme.secondary
        leftPadding: 8
        topPadding: 8
        bottomPadding: 4
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        id: card
        objectName: "securityRow-" + root.path
        // Below the heading, as a column with a spacing of 2 would place it.
        y: heading.visible ? heading.height + 2 : 0
        width: root.width
        height: implicitHeight
        implicitHeight: content.implicitHeight + 6
        color: root.hasPermissions ? Theme.fill(Theme.accent, 0.06) : "transparent"
        border.width: root.isCurrent && root.showFocus ? 2 : 0
        border.color: Theme.accent
        radius: 4

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.topMargin: 3
            anchors.bottomMargin: 3
            spacing: 10

            AppIcon {
                path: root.path
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                PlainLabel {
                    objectName: "securityAppName"
                    text: root.name
                    wrapMode: Text.Wrap
                    // Beside the icon also when it reads right to left.
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                ValueText {
                    objectName: "securitySigner"
                    value: root.signerText
                    selectable: false
                    font.pointSize: Theme.caption
                    color: Theme.secondary
                    Layout.fillWidth: true
                }
            }
            Item {
                Layout.minimumWidth: 8
                Layout.preferredWidth: 8
            }
            Item {
                Layout.preferredWidth: 96
                Layout.preferredHeight: link.implicitHeight
                Item {
                    id: link
                    objectName: "permissionsLink"
                    visible: root.canShowPermissions
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: linkRow.implicitWidth
                    implicitHeight: linkRow.implicitHeight
                    RowLayout {
                        id: linkRow
                        anchors.fill: parent
                        spacing: 3
                        PlainLabel {
                            text: "Permissions"
                            font.pointSize: Theme.caption2
                            font.weight: Theme.semibold
                            color: Theme.accent
                        }
                        Symbol {
                            name: "chevron.right"
                            size: Theme.caption2
                            color: Theme.accent
                        }
                    }
                    Tip {
                        text: "This app holds permissions — click to see them"
                    }
                }
            }
            Item {
                Layout.preferredWidth: 92
                Layout.preferredHeight: markButton.implicitHeight
                QmButton {
                    id: markButton
                    objectName: "markSafeButton"
                    visible: root.canMarkSafe
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    buttonStyle: "bordered"
                    controlSize: "small"
                    label: root.isSecurityTrusted ? "Unmark" : "Mark safe"
                    tip: root.isSecurityTrusted ? "Flag this app again" : "You've vetted this one — stop flagging it"
                    Accessible.name: (root.isSecurityTrusted ? "Unmark " : "Mark safe ") + root.name
                    onClicked: root.toggleMark()
                    onSecondaryClicked: {
                        root.pressed()
                        root.menuRequested()
                    }
                }
            }
            Item {
                Layout.preferredWidth: 104
                Layout.preferredHeight: badge.implicitHeight
                Badge {
                    id: badge
                    objectName: "securityBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.badgeText
                    tint: Theme.tone(root.badgeTone)
                    fillOpacity: 0.16
                    weight: Theme.medium
                    Tip {
                        text: root.badgeTip
                    }
                }
            }
        }

        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                root.pressed()
                root.openPermissions()
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: {
                root.pressed()
                root.menuRequested()
            }
        }
    }
}
