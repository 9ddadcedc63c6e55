pragma Singleton
import QtQuick

// How a value too wide for its place is cut, written once for the views that
// show one on a line: a name at its end, an identifier in its middle. A path
// keeps its last component whole whenever that fits after an ellipsis, with
// as much of its start as the rest leaves room for. `metrics` measures in the
// value's font; a place not laid out yet (width 0) cuts nothing.
QtObject {
    function cut(metrics: FontMetrics, value: string, width: real, elide: int): string {
        if (width <= 0 || metrics.advanceWidth(value) <= width)
            return value
        if (elide === Text.ElideRight)
            return metrics.elidedText(value, Qt.ElideRight, width)
        const slash = value.lastIndexOf("/")
        if (slash > 0 && slash < value.length - 1) {
            const tail = value.slice(slash)
            const room = width - metrics.advanceWidth(tail)
            if (room >= metrics.advanceWidth("…")) {
                const head = metrics.elidedText(value.slice(0, slash), Qt.ElideRight, room)
                return (head === "" ? "…" : head) + tail
            }
        }
        return metrics.elidedText(value, Qt.ElideMiddle, width)
    }
}
