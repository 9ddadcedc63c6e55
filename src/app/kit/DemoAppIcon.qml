import QtQuick
import Quillmere

// The drawn icon of a demonstration app: a white symbol on a rounded square
// shaded in its colour, sized from the square it fits in.
Item {
    id: root

    property string symbol
    property string colorName

    readonly property real side: Math.min(width, height)
    readonly property real cornerRadius: Math.max(5, 0.22 * side)
    readonly property real outlineWidth: Math.max(1, 0.035 * side)
    readonly property real symbolSize: Math.max(10, 0.48 * side)
    readonly property color baseColor: {
        switch (colorName) {
        case "orange": return "#ff9500"
        case "blue": return "#007aff"
        case "green": return "#34c759"
        case "purple": return "#af52de"
        case "indigo": return "#5856d6"
        case "red": return "#ff3b30"
        case "teal": return "#30b0c7"
        case "cyan": return "#32ade6"
        case "pink": return "#ff2d55"
        case "yellow": return "#ffcc00"
        case "brown": return "#a2845e"
        case "mint": return "#00c7be"
        default: return "#8e8e93"
        }
    }

    objectName: "demoAppIcon"

    // The same icon shown for another app keeps its canvas, so a new colour
    // has to ask for a new painting.
    onBaseColorChanged: canvas.requestPaint()

    Item {
        objectName: "demoSquare"
        anchors.centerIn: parent
        width: root.side
        height: root.side

        Canvas {
            id: canvas
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const r = Math.min(root.cornerRadius, width / 2)
                const w = root.outlineWidth
                const shape = () => {
                    ctx.beginPath()
                    ctx.roundedRect(0, 0, width, height, r, r)
                }
                const fill = ctx.createLinearGradient(0, 0, width, height)
                const c = root.baseColor
                fill.addColorStop(0, Qt.rgba(c.r, c.g, c.b, 0.95))
                fill.addColorStop(1, Qt.rgba(c.r, c.g, c.b, 0.62))
                shape()
                ctx.fillStyle = fill
                ctx.fill()
                ctx.lineWidth = w
                ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.22)
                shape()
                ctx.stroke()
            }
        }

        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            // Symbol draws its glyph 1.15 times its size.
            size: root.symbolSize / 1.15
            color: Theme.white
        }
    }
}
