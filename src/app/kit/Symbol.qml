pragma ComponentBehavior: Bound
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

    implicitWidth: Math.ceil(size * 1.4)
    implicitHeight: Math.ceil(size * 1.4)

    // The window's own font, for the fallback mark.
    FontMetrics {
        id: plainFont
    }

    Text {
        visible: !root.drawn
        anchors.centerIn: parent
        text: root.missing ? "?" : root.glyph
        textFormat: Text.PlainText
        color: root.color
        font.family: root.missing ? plainFont.font.family : Symbols.fontFamily
        font.pointSize: root.missing ? root.size * 0.8 : root.size * 1.15
    }

    // "seal": the outline of the font's scalloped seal, with nothing inside,
    // so that it never reads as the checked one.
    BoundLoader {
        active: root.drawn
        anchors.fill: parent
        sourceComponent: Canvas {
            objectName: "drawnSymbol"
            readonly property color stroke: root.color
            onStrokeChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const lobes = 8
                const line = Math.max(1, width * 0.09)
                const cx = width / 2
                const cy = height / 2
                const outer = (width - line) / 2
                const inner = outer * 0.72
                ctx.beginPath()
                for (let i = 0; i <= lobes; ++i) {
                    const valley = 2 * Math.PI * i / lobes - Math.PI / 2
                    const x = cx + inner * Math.cos(valley)
                    const y = cy + inner * Math.sin(valley)
                    if (i === 0) {
                        ctx.moveTo(x, y)
                    } else {
                        const peak = valley - Math.PI / lobes
                        const reach = 2 * outer - inner * Math.cos(Math.PI / lobes)
                        ctx.quadraticCurveTo(cx + reach * Math.cos(peak), cy + reach * Math.sin(peak), x, y)
                    }
                }
                ctx.closePath()
                ctx.lineWidth = line
                ctx.lineJoin = "round"
                ctx.strokeStyle = stroke
                ctx.stroke()
            }
        }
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
