import QtQuick
import QtQuick.Layouts
import Quillmere

// A titled group whose content shows while `expanded` is true. A click
// anywhere on the title row, or Space or Return while it has focus, flips it
// (the content opens and closes in `duration` ms) and reports the new value
// through `expandedEdited`.
ColumnLayout {
    id: root

    property string title
    property string symbol
    property real titleSize: Theme.body
    property int titleWeight: Theme.medium
    property color indicatorColor: Theme.secondary
    property bool expanded: false
    // The title in the small-capitals style of a section heading.
    property bool sectionStyle: false
    property int duration: 150
    default property alias content: body.data
    signal expandedEdited(bool expanded)

    spacing: 0

    function toggle() {
        root.expanded = !root.expanded
        root.expandedEdited(root.expanded)
    }

    Item {
        id: titleRow
        objectName: "disclosureTitle"
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 4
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
            anchors.fill: parent
            anchors.leftMargin: -3
            anchors.rightMargin: -3
            radius: 4
            color: "transparent"
            border.color: Theme.accent
            border.width: 2
            visible: titleRow.activeFocus
        }

        RowLayout {
            id: header
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Symbol {
                name: "chevron.right"
                size: Theme.callout
                color: root.indicatorColor
                rotation: root.expanded ? 90 : 0
                Behavior on rotation {
                    NumberAnimation {
                        duration: root.duration
                        easing.type: Easing.InOutQuad
                    }
                }
            }
            Symbol {
                visible: root.symbol !== ""
                name: root.symbol
                size: root.titleSize
                color: Theme.primary
            }
            PlainLabel {
                text: root.title
                font.weight: root.sectionStyle ? Theme.semibold : root.titleWeight
                font.pointSize: root.sectionStyle ? Theme.caption : root.titleSize
                font.capitalization: root.sectionStyle ? Font.AllUppercase : Font.MixedCase
                color: root.sectionStyle ? Theme.secondary : Theme.primary
            }
        }
        TapHandler {
            onTapped: {
                titleRow.forceActiveFocus(Qt.MouseFocusReason)
                root.toggle()
            }
        }
    }

    // The content slides open and shut inside this frame.
    Item {
        id: frame
        objectName: "disclosureContent"
        Layout.fillWidth: true
        implicitHeight: root.expanded ? body.implicitHeight + 6 : 0
        implicitWidth: body.implicitWidth + 18
        visible: root.expanded || opening.running
        clip: true

        Behavior on implicitHeight {
            NumberAnimation {
                id: opening
                duration: root.duration
                easing.type: Easing.InOutQuad
            }
        }

        ColumnLayout {
            id: body
            x: 18
            y: 6
            width: frame.width - 18
        }
    }
}
