import QtQuick
import Quillmere

// What a Symbol draws for the few names the icon font cannot: the seal drawn
// by hand, or the framed "?" of a name the table does not know. A Symbol
// makes one only for those, over its whole square.
Item {
    id: mark

    property bool drawn: false
    property bool missing: false
    property color color: Theme.primary
    property real size: Theme.body

    // The window's own font, for the fallback mark.
    FontMetrics {
        id: plainFont
    }

    Text {
        visible: mark.missing
        anchors.centerIn: parent
        text: "?"
        textFormat: Text.PlainText
        color: mark.color
        font.family: plainFont.font.family
        font.pointSize: mark.size * 0.8
    }

    // "seal": the outline of the font's scalloped seal, with nothing inside,
    // so that it never reads as the checked one.
    Canvas {
        objectName: "drawnSymbol"
        visible: mark.drawn
        anchors.fill: parent
        readonly property color stroke: mark.color
        // Painted only while shown: a mark kept behind a glyph is painted
        // when it shows again.
        onStrokeChanged: if (visible) requestPaint()
        onWidthChanged: if (visible) requestPaint()
        onVisibleChanged: if (visible) requestPaint()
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

    Rectangle {
        visible: mark.missing
        anchors.fill: parent
        anchors.margins: 1
        color: "transparent"
        border.color: mark.color
        border.width: 1
        radius: 2
    }
}
