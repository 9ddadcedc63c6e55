import QtQuick
import QtQuick.Layouts
import Quillmere

// One grant of a section list: icon, app and permission, risk and state.
// The badges never show the selection; the list's highlight does.
Rectangle {
    id: root

    // Roles of a grant list model row.
    required property string grantID
    required property string appName
    required property bool appNameIsIdentifier
    required property var appPath
    required property string permission
    required property int riskBand
    required property string badgeText
    required property int badgeTone
    // The list's selection is this row's grant.
    property bool selected: false

    signal chosen(string id)
    signal menuRequested(string id)

    objectName: "grantRow-" + grantID
    implicitHeight: content.implicitHeight + 4 + 8
    color: selected ? Theme.selection : "transparent"
    radius: 5
    Accessible.role: Accessible.ListItem
    Accessible.name: root.appName + ", " + root.permission
    Accessible.selected: selected

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        AppIcon {
            path: root.appPath
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            AppNameText {
                objectName: "grantRowAppName"
                value: root.appName
                isIdentifier: root.appNameIsIdentifier
                Layout.fillWidth: true
            }
            PlainLabel {
                text: root.permission
                font.pointSize: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        RiskBadge {
            band: root.riskBand
        }
        StateBadge {
            standing: root.badgeText
            tone: root.badgeTone
        }
    }

    // A click chooses the row; a Control-click on the chosen row clears the
    // selection (reported as an empty id).
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        onTapped: root.chosen(root.grantID)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        onTapped: root.chosen(root.selected ? "" : root.grantID)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested(root.grantID)
    }
}
