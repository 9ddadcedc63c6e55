import QtQuick
import QtQuick.Layouts
import Quillmere

// One group of the extensions list: the app's icon or the type's symbol,
// the title and the number of extensions.
Rectangle {
    id: root

    required property string groupID
    required property string title
    required property var iconPath
    required property var symbol
    required property int itemCount
    required property string itemCountText
    property bool selected: false

    signal chosen(string id)

    objectName: "extensionGroupRow-" + groupID
    implicitHeight: Math.max(row.implicitHeight, 20) + 2 + 8
    radius: 5
    color: selected ? Theme.selection : "transparent"

    Accessible.role: Accessible.ListItem
    Accessible.name: title + ", " + itemCountText
    Accessible.selected: selected

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 8

        AppIcon {
            visible: typeof root.iconPath === "string"
            path: root.iconPath
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Symbol {
            visible: typeof root.iconPath !== "string" && typeof root.symbol === "string"
            name: typeof root.symbol === "string" ? root.symbol : ""
            color: Theme.secondary
            size: Theme.body
            Layout.preferredWidth: 20
        }
        AppNameText {
            objectName: "extensionGroupName"
            value: root.title
            Layout.fillWidth: true
        }
        PlainLabel {
            objectName: "extensionGroupCount"
            text: root.itemCount
            font.pointSize: Theme.caption
            color: Theme.secondary
        }
    }

    TapHandler {
        onTapped: root.chosen(root.groupID)
    }
}
