import QtQuick
import QtQuick.Layouts
import Quillmere

// One extension of the shown group: its icon, two lines of text and whether
// it is enabled. Right-click (or the menu key while it has the keyboard)
// asks for its context menu.
Item {
    id: root

    required property string extensionID
    required property string primaryText
    required property string secondaryText
    required property string typeSymbol
    required property var parentAppPath
    required property bool isEnabled
    property bool byApp: false

    signal menuRequested(string id, Item at)

    objectName: "extensionRow-" + extensionID
    implicitHeight: content.implicitHeight + 12
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: primaryText + ", " + secondaryText + ", " + (isEnabled ? "Enabled" : "Disabled")

    Keys.onPressed: (event) => {
        if (ListKeys.isMenu(event)) {
            root.menuRequested(root.extensionID, root)
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: -4
        anchors.rightMargin: -4
        visible: root.activeFocus
        color: "transparent"
        radius: 5
        border.width: 2
        border.color: Theme.accent
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 12

        Item {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            AppIcon {
                objectName: "extensionAppIcon"
                visible: !root.byApp
                anchors.fill: parent
                path: root.parentAppPath
            }
            Symbol {
                objectName: "extensionTypeSymbol"
                visible: root.byApp
                anchors.centerIn: parent
                name: root.typeSymbol
                // Fits the frame inset 3 on every side.
                size: (26 - 6) / 1.4
                color: Theme.secondary
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            AppNameText {
                objectName: "extensionPrimaryText"
                value: root.primaryText
                font.pointSize: Theme.subheadline
                font.weight: Theme.medium
                Layout.fillWidth: true
            }
            ValueText {
                objectName: "extensionSecondaryText"
                value: root.secondaryText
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
        Rectangle {
            objectName: "extensionState"
            readonly property color tint: root.isEnabled ? Theme.green : Theme.secondary
            implicitWidth: stateLabel.implicitWidth + 16
            implicitHeight: stateLabel.implicitHeight + 6
            radius: height / 2
            color: Theme.fill(tint, 0.16)
            PlainLabel {
                id: stateLabel
                anchors.centerIn: parent
                text: root.isEnabled ? "Enabled" : "Disabled"
                font.pointSize: Theme.caption
                font.weight: Theme.medium
                color: parent.tint
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested(root.extensionID, null)
    }
}
