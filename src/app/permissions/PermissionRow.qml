import QtQuick
import Quillmere

// One row of the Permissions list: a permission with its symbol and its number
// of grants, or the "None" of a band that has none. A click chooses the
// permission; a Control-click on the chosen one clears the choice (reported
// as an empty key), which falls back to the first permission.
Rectangle {
    id: row

    // Roles of a permission list model row.
    required property bool isPermission
    required property string service
    required property string displayName
    required property int grantCount
    required property string grantCountText
    // The list's current row, which is the chosen permission.
    readonly property bool selected: isPermission && ListView.isCurrentItem

    signal chosen(string service)
    signal menuRequested(string service)

    objectName: isPermission ? "permissionRow-" + service : "permissionNone"
    implicitHeight: isPermission ? groupRow.implicitHeight + 10 : noneLabel.implicitHeight + 8
    radius: 5
    color: selected ? Theme.fill(Theme.accent, 0.18) : "transparent"
    Accessible.role: isPermission ? Accessible.ListItem : Accessible.StaticText
    Accessible.name: isPermission ? displayName + ", " + grantCountText : "None"
    Accessible.selected: selected

    PlainLabel {
        id: noneLabel
        visible: !row.isPermission
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: "None"
        font.pointSize: Theme.callout
        color: Theme.tertiary
    }

    PermissionGroupRow {
        id: groupRow
        visible: row.isPermission
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        service: row.service
        displayName: row.displayName
        grantCount: row.grantCount
    }

    TapHandler {
        enabled: row.isPermission
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        onTapped: row.chosen(row.service)
    }
    TapHandler {
        enabled: row.isPermission
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        onTapped: row.chosen(row.selected ? "" : row.service)
    }
    TapHandler {
        enabled: row.isPermission
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested(row.service)
    }
}
