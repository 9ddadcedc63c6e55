import QtQuick
import Quillmere

// One section in the sidebar: its symbol and title, filled while it is the
// window's section.
Rectangle {
    id: row

    required property string section
    required property int item
    required property string title
    required property string symbol
    property bool selected: false

    signal chosen(string section)

    objectName: "sidebarRow-" + section
    implicitHeight: label.implicitHeight + 10
    radius: 5
    color: selected ? Theme.fill(Theme.accent, 0.18) : hover.hovered ? Theme.fill(Theme.primary, 0.05) : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title
    Accessible.selected: row.selected

    SymbolLabel {
        id: label
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        symbol: row.symbol
        text: row.title
        symbolColor: Theme.accent
        elide: Text.ElideRight
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: row.chosen(row.section)
    }
}
