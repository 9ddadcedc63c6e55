import QtQuick
import Quillmere

// A one-line value from data. Wider than its space, it is cut in the middle:
// a path keeps its start and its whole last component where that fits, any
// other text its start and end. With `elide` Text.ElideRight (a name, see
// AppNameText) it is cut at its end instead. A tooltip then holds the whole text.
// It stays selectable: while it has the focus it holds the whole text,
// scrolled to the selection, so a copy never takes the cut.
Item {
    id: root

    property string value
    property alias font: input.font
    property alias color: input.color
    // Off, it neither takes the focus nor the mouse, so a click goes to the
    // row it stands in.
    property bool selectable: true
    // Text.ElideMiddle or Text.ElideRight. Identifiers and paths need their
    // end; a name reads from its start.
    property int elide: Text.ElideMiddle
    // The text on screen: the value, or its cut form.
    readonly property string text: input.text
    readonly property bool isCut: !input.activeFocus && input.text !== root.value

    // Measured again when the font changes: the caller's font is set after
    // the first measure, and a call to the metrics is no dependency by itself.
    implicitWidth: {
        metrics.font
        return metrics.advanceWidth(root.value) + 1
    }
    implicitHeight: input.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.value

    function cut(value, width) {
        return TextCut.cut(metrics, value, width, root.elide)
    }

    FontMetrics {
        id: metrics
        font: input.font
    }

    TextInput {
        id: input
        objectName: root.objectName === "" ? "" : root.objectName + "-input"
        anchors.fill: parent
        text: {
            metrics.font
            return activeFocus ? root.value : root.cut(root.value, root.width)
        }
        readOnly: true
        // At the leading edge beside what stands before it (an icon, a
        // label) also when it reads right to left.
        horizontalAlignment: TextInput.AlignLeft
        enabled: root.selectable
        selectByMouse: true
        clip: true
        color: Theme.primary
        font.pointSize: Theme.body
        onActiveFocusChanged: if (!activeFocus) deselect()
    }

    Tip {
        text: root.isCut ? root.value : ""
    }
}
