import QtQuick
import QtQuick.Layouts
import Quillmere

// One permission of the Permissions list: its symbol, its name and how many
// grants hold it.
RowLayout {
    id: root

    required property string service
    required property string displayName
    required property int grantCount

    spacing: 8

    Symbol {
        name: Symbols.permissionIconName(root.service)
        color: Theme.secondary
        Layout.preferredWidth: 20
        Layout.alignment: Qt.AlignVCenter
    }
    PlainLabel {
        objectName: "permissionName"
        text: root.displayName
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
    PlainLabel {
        objectName: "permissionCount"
        text: root.grantCount
        font.pointSize: Theme.caption
        color: Theme.secondary
        Layout.alignment: Qt.AlignVCenter
    }
}
