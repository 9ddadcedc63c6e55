pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// The sections of the edition; the selected row is always the model's section.
// A focus scope: with the focus, Up/Down and the other move keys pick the
// section; Right is left to the window, which sends it to the section's pane.
FocusScope {
    id: root

    required property Selection selection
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
        selectedKey: root.windowState.sections.keyOf(root.selection.viewMode)
        onKeyChosen: (key) => root.selection.selectSection(root.windowState.sections.sectionOf(key))
        Accessible.name: "Sections"

        delegate: SidebarRow {
            id: row
            width: ListView.view.width
            selected: row.item === root.selection.viewMode
            onChosen: (key) => list.choose(key)
        }
    }
}
