import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The buttons of the window: styles "default", "bordered", "prominent",
// "borderless", "link" and "plain"; sizes "small", "regular" and "large";
// a destructive role and a tint. The label is shown as written: an "&" is an
// ampersand, never a keyboard mnemonic. With `wrapLabel` a button given less
// than its natural width wraps its label instead of running past its edge
// (give it Layout.fillWidth and a whole-pixel Layout.maximumWidth).
Button {
    id: root

    property string label
    property string symbol
    property string buttonStyle: "default"
    property string controlSize: "regular"
    property bool destructive: false
    property color tint: destructive ? Theme.red : Theme.accent
    property string tip
    property bool wrapLabel: false

    // A right-click on the button (which runs nothing).
    signal secondaryClicked()

    readonly property bool framed: buttonStyle === "default" || buttonStyle === "bordered" || buttonStyle === "prominent"
    readonly property real labelSize: controlSize === "small" ? Theme.caption : controlSize === "large" ? Theme.title3 : Theme.body
    property color labelColor: {
        if (buttonStyle === "prominent")
            return Theme.white
        if (buttonStyle === "link")
            return tint
        if (destructive)
            return Theme.red
        return Theme.primary
    }

    // Doubled so the control sees a literal "&" and binds no shortcut to it.
    text: label.replace(/&/g, "&&")
    Accessible.name: label
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1.0 : 0.45

    leftPadding: framed ? (controlSize === "small" ? 8 : controlSize === "large" ? 16 : 12) : 0
    rightPadding: leftPadding
    topPadding: framed ? (controlSize === "small" ? 2 : controlSize === "large" ? 7 : 4) : 0
    bottomPadding: topPadding

    contentItem: RowLayout {
        spacing: 5
        // Made only for a button with a symbol: most have none, and a
        // Symbol without a name would make its missing-symbol mark. (A
        // Loader, not a BoundLoader: this file's components are not bound,
        // so the symbol is handed its values here.)
        Loader {
            active: root.symbol !== ""
            visible: active
            Layout.alignment: root.wrapLabel ? Qt.AlignTop : Qt.AlignVCenter
            sourceComponent: Symbol {}
            onLoaded: {
                const symbol = item as Symbol
                symbol.name = Qt.binding(() => root.symbol)
                symbol.size = Qt.binding(() => root.labelSize)
                symbol.color = Qt.binding(() => root.labelColor)
            }
        }
        PlainLabel {
            visible: root.label !== ""
            text: root.label
            color: root.labelColor
            font.pointSize: root.labelSize
            font.underline: root.buttonStyle === "link" && root.hovered
            elide: root.wrapLabel ? Text.ElideNone : Text.ElideRight
            wrapMode: root.wrapLabel ? Text.Wrap : Text.NoWrap
            Layout.fillWidth: root.wrapLabel
            Layout.alignment: Qt.AlignVCenter
        }
    }

    background: Rectangle {
        visible: root.framed
        radius: 5
        color: {
            if (root.buttonStyle === "prominent")
                return root.down ? Qt.darker(root.tint, 1.2) : root.tint
            if (root.buttonStyle === "bordered")
                return Theme.fill(Theme.primary, root.down ? 0.16 : root.hovered ? 0.11 : 0.07)
            return root.down ? Theme.selection : Theme.textBackground
        }
        border.width: root.buttonStyle === "default" ? 1 : 0
        border.color: Theme.separator
    }

    HoverHandler {
        cursorShape: root.buttonStyle === "link" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    // A right-click is no click: the control would run its action for any
    // mouse button. An area over it takes the right button alone (every
    // other press goes on to the control), and says so (`secondaryClicked`),
    // so that a button in a row opens the row's menu as the rest of the row
    // does.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: root.secondaryClicked()
    }

    Tip {
        text: root.tip
    }

    // The keyboard focus, drawn around the button. Around a filled button it
    // stands apart from the fill, a light band between them: no one colour
    // stands out from both a dark fill and a light ground.
    Rectangle {
        id: ring
        objectName: "buttonFocusRing"
        readonly property bool apart: root.buttonStyle === "prominent"
        anchors.fill: parent
        anchors.margins: apart ? -4 : root.framed ? -3 : -2
        visible: root.visualFocus
        color: "transparent"
        radius: apart ? 9 : 7
        border.width: 2
        border.color: Theme.accent

        Rectangle {
            visible: ring.apart
            anchors.fill: parent
            anchors.margins: 2
            color: "transparent"
            radius: 7
            border.width: 2
            border.color: Theme.textBackground
        }
    }
}
