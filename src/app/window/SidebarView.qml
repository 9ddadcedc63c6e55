import QtQuick
import QtQuick.Layouts
import Quillmere

// The sections of the edition; the selected row is always the model's section.
Rectangle {
    id: root

    required property QtObject appModel
    required property WindowState windowState

    objectName: "sidebar"
    color: Theme.sidebarBackground

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 2
        clip: true
        focus: true
        model: root.windowState.sections
        currentIndex: root.windowState.sections.indexOf(root.appModel.viewMode)
        keyNavigationEnabled: false

        Keys.onUpPressed: if (currentIndex > 0) root.windowState.selectSection(root.windowState.sections.sectionAt(currentIndex - 1))
        Keys.onDownPressed: if (currentIndex < count - 1) root.windowState.selectSection(root.windowState.sections.sectionAt(currentIndex + 1))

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
                onTapped: {
                    list.forceActiveFocus()
                    root.windowState.selectSection(row.section)
                }
            }
        }
    }
}
