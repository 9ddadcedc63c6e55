import QtQuick
import QtQuick.Controls

// The vertical scroll bar of a pane, a list or a scroll area: drawn for as
// long as the content is taller than its view, not only while it moves, so
// that text cut off at the bottom edge never reads as the end of it. A view
// whose content fits, or that is not laid out yet, shows none. The thumb
// shows and goes at once: the style's fade-out would flash a bar on a pane
// that fits once its layout settles.
ScrollBar {
    id: bar

    readonly property bool overflows: bar.size > 0 && bar.size < 1

    policy: bar.overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    // The style's thumb, without its fade.
    contentItem: Rectangle {
        implicitWidth: bar.interactive ? 6 : 2
        implicitHeight: bar.interactive ? 6 : 2
        radius: width / 2
        color: bar.pressed ? bar.palette.dark : bar.palette.mid
        opacity: bar.overflows ? 0.75 : 0
    }
}
