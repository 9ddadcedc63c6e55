import QtQuick
import Quillmere

// An app's name on one line where it is never selected, as a list's rows
// show it: cut as AppNameText cuts it, with the whole name in a tooltip, but
// drawn as plain text, which a list making a dozen rows at once affords far
// better than AppNameText's text field.
Item {
    id: root

    property string value
    // The name is a bundle identifier or a path (see AppNameText).
    property bool isIdentifier: false
    property alias font: label.font
    property alias color: label.color
    readonly property int elide: isIdentifier ? Text.ElideMiddle : Text.ElideRight
    // The text on screen: the name, or its cut form.
    readonly property string text: label.text
    readonly property bool isCut: label.text !== root.value

    // Measured again when the font changes (see ValueText).
    implicitWidth: {
        metrics.font
        return metrics.advanceWidth(root.value) + 1
    }
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.value

    function cut(value, width) {
        return TextCut.cut(metrics, value, width, root.elide)
    }

    FontMetrics {
        id: metrics
        font: label.font
    }

    Text {
        id: label
        anchors.fill: parent
        text: {
            metrics.font
            return root.cut(root.value, root.width)
        }
        textFormat: Text.PlainText
        // At the leading edge beside the icon also when it reads right to left.
        horizontalAlignment: Text.AlignLeft
        clip: true
        color: Theme.primary
        font.pointSize: Theme.body
    }

    Tip {
        text: root.isCut ? root.value : ""
    }
}
