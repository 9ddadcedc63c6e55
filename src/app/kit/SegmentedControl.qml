pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// A segmented picker of one value out of a few, at its natural width. It
// shows `current` and reports a pick through `picked`; it owns no choice of
// its own. One Tab stop; Left and Right move the choice, and past either end
// go on to the parents (Left from the first goes back to the sidebar).
FocusScope {
    id: root

    // The labels, shown as written; each is also the value it stands for.
    property var options: []
    property string current
    property string accessibleName
    signal picked(string value)

    implicitWidth: frame.implicitWidth
    implicitHeight: frame.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    // False when there is no option at `index`.
    function pickAt(index: int): bool {
        if (index < 0 || index >= options.length)
            return false
        if (options[index] !== current)
            picked(options[index])
        return true
    }

    Keys.onLeftPressed: (event) => event.accepted = pickAt(options.indexOf(current) - 1)
    Keys.onRightPressed: (event) => event.accepted = pickAt(options.indexOf(current) + 1)

    Rectangle {
        id: frame
        implicitWidth: segments.implicitWidth + 4
        implicitHeight: segments.implicitHeight + 4
        radius: 6
        color: Theme.fill(Theme.primary, 0.07)
        border.width: root.activeFocus ? 2 : 0
        border.color: Theme.accent

        Row {
            id: segments
            anchors.centerIn: parent
            spacing: 2

            Repeater {
                model: root.options

                Rectangle {
                    id: segment

                    required property string modelData
                    readonly property bool chosen: modelData === root.current

                    objectName: "segment-" + modelData
                    implicitWidth: label.implicitWidth + 20
                    implicitHeight: label.implicitHeight + 6
                    radius: 4
                    color: chosen ? Theme.textBackground : hover.hovered ? Theme.fill(Theme.primary, 0.05) : "transparent"
                    border.width: chosen ? 1 : 0
                    border.color: Theme.separator

                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData
                    Accessible.checkable: true
                    Accessible.checked: chosen

                    PlainLabel {
                        id: label
                        anchors.centerIn: parent
                        text: segment.modelData
                        font.pointSize: Theme.callout
                        font.weight: segment.chosen ? Theme.medium : Theme.regular
                    }
                    HoverHandler {
                        id: hover
                    }
                    TapHandler {
                        onTapped: {
                            root.forceActiveFocus()
                            if (!segment.chosen)
                                root.picked(segment.modelData)
                        }
                    }
                }
            }
        }
    }
}
