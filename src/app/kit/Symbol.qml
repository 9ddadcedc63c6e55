import QtQuick
import Quillmere

// A symbol image by its symbol name, drawn from the icon font. A name the
// table does not know (or a missing font) shows a framed "?" so it is noticed.
Item {
    id: root

    property string name
    property real size: Theme.body
    property color color: Theme.primary
    readonly property string glyph: Symbols.fontAvailable ? Symbols.glyph(name) : ""
    readonly property bool missing: glyph === ""

    implicitWidth: Math.ceil(size * 1.4)
    implicitHeight: Math.ceil(size * 1.4)

    // The window's own font, for the fallback mark.
    FontMetrics {
        id: plainFont
    }

    Text {
        anchors.centerIn: parent
        text: root.missing ? "?" : root.glyph
        textFormat: Text.PlainText
        color: root.color
        font.family: root.missing ? plainFont.font.family : Symbols.fontFamily
        font.pointSize: root.missing ? root.size * 0.8 : root.size * 1.15
    }

    Rectangle {
        visible: root.missing
        anchors.fill: parent
        anchors.margins: 1
        color: "transparent"
        border.color: root.color
        border.width: 1
        radius: 2
    }
}
