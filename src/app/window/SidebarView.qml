pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// The sections of the edition; the selected row is always the model's section.
// A focus scope: with the focus, Up/Down and the other move keys pick the
// section; Right is left to the window, which sends it to the section's pane.
FocusScope {
    id: root

    required property AppModel appModel
    required property WindowState windowState

    objectName: "sidebar"

    Rectangle {
        anchors.fill: parent
        color: Theme.sidebarBackground
    }

    KeyedListView {
        id: list
        objectName: "sidebarList"
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 2
        clip: true
        focus: true
        model: root.windowState.sections
        selectedKey: root.appModel.viewMode
        onKeyChosen: (section) => root.windowState.selectSection(section)
        Accessible.name: "Sections"

        delegate: Rectangle {
            id: row

            required property string section
            required property string title
            required property string symbol
            readonly property bool selected: section === root.appModel.viewMode

            objectName: "sidebarRow-" + section
            width: ListView.view.width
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
                onTapped: list.choose(row.section)
            }
        }
    }
}
