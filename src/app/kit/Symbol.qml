import QtQuick
import Quillmere

// A symbol image by its symbol name, drawn from the icon font, or by hand for
// the few the font lacks. A name the table does not know (or a missing font)
// shows a framed "?" so it is noticed.
Item {
    id: root

    property string name
    property real size: Theme.body
    property color color: Theme.primary
    readonly property bool drawn: Symbols.isDrawn(name)
    readonly property string glyph: Symbols.fontAvailable ? Symbols.glyph(name) : ""
    readonly property bool missing: glyph === "" && !drawn
    // The drawn mark, once made, is kept behind a glyph: a symbol that
    // switches between the two (a trust toggle's seal) would otherwise make
    // the mark and paint it again at every switch. The fallback of a name
    // not known (or none yet, as a button's symbol has while it is made) is
    // not kept.
    property bool markKept: false
    onDrawnChanged: if (drawn) markKept = true
    Component.onCompleted: if (drawn) markKept = true

    implicitWidth: Math.ceil(size * 1.4)
    implicitHeight: Math.ceil(size * 1.4)

    Text {
        visible: !root.drawn && !root.missing
        anchors.centerIn: parent
        text: root.glyph
        textFormat: Text.PlainText
        color: root.color
        font.family: Symbols.fontFamily
        font.pointSize: root.size * 1.15
    }

    // Only for a name the font cannot show: a window shows hundreds of
    // symbols, nearly all of them glyphs. (A Loader, not a BoundLoader: this
    // file's components are not bound, so the mark is handed its values here.)
    Loader {
        active: root.drawn || root.missing || root.markKept
        visible: root.drawn || root.missing
        anchors.fill: parent
        sourceComponent: SymbolMark {}
        onLoaded: {
            const mark = item as SymbolMark
            mark.drawn = Qt.binding(() => root.drawn)
            mark.missing = Qt.binding(() => root.missing)
            mark.color = Qt.binding(() => root.color)
            mark.size = Qt.binding(() => root.size)
        }
    }
}
