import QtQuick
import QtQuick.Layouts
import Quillmere

// A titled group whose content shows while `expanded` is true; a click on the
// title, or Space or Return while it has the keyboard focus, flips it and
// reports the new value through `expandedEdited`.
ColumnLayout {
    id: root

    property string title
    property bool expanded: false
    // The title in the small-capitals style of a section heading.
    property bool sectionStyle: false
    default property alias content: body.data
    signal expandedEdited(bool expanded)

    spacing: 6

    function toggle() {
        root.expanded = !root.expanded
        root.expandedEdited(root.expanded)
    }

    Item {
        id: title
        objectName: "disclosureTitle"
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight
        implicitWidth: header.implicitWidth
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.checkable: true
        Accessible.checked: root.expanded
        Accessible.onPressAction: root.toggle()
        Keys.onSpacePressed: root.toggle()
        Keys.onReturnPressed: root.toggle()
        Keys.onEnterPressed: root.toggle()

        Rectangle {
            anchors.fill: header
            anchors.margins: -3
            visible: title.activeFocus
            color: "transparent"
            radius: 4
            border.width: 2
            border.color: Theme.accent
        }

        RowLayout {
            id: header
            anchors.left: parent.left
            spacing: 4
            Symbol {
                name: "chevron.right"
                size: Theme.callout
                color: Theme.secondary
                rotation: root.expanded ? 90 : 0
            }
            PlainLabel {
                text: root.title
                font.weight: root.sectionStyle ? Theme.semibold : Theme.medium
                font.pointSize: root.sectionStyle ? Theme.caption : Theme.body
                font.capitalization: root.sectionStyle ? Font.AllUppercase : Font.MixedCase
                color: root.sectionStyle ? Theme.secondary : Theme.primary
            }
        }
        TapHandler {
            onTapped: root.toggle()
        }
    }

    ColumnLayout {
        id: body
        visible: root.expanded
        Layout.fillWidth: true
        Layout.leftMargin: 18
    }
}
