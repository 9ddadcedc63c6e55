import QtQuick
import QtQuick.Layouts
import Quillmere

// A titled group whose content shows while `expanded` is true; a click on the
// title flips it and reports the new value through `expandedEdited`.
ColumnLayout {
    id: root

    property string title
    property bool expanded: false
    default property alias content: body.data
    signal expandedEdited(bool expanded)

    spacing: 6

    Item {
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight
        implicitWidth: header.implicitWidth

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
                font.weight: Theme.medium
            }
        }
        TapHandler {
            onTapped: {
                root.expanded = !root.expanded
                root.expandedEdited(root.expanded)
            }
        }
    }

    ColumnLayout {
        id: body
        visible: root.expanded
        Layout.fillWidth: true
        Layout.leftMargin: 18
    }
}
