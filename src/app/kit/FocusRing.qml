import QtQuick
import Quillmere

// The ring a keyed list draws around its current row while it has the focus:
// over the row, whose own background shows the selection.
Rectangle {
    objectName: "focusRing"
    z: 2
    color: "transparent"
    radius: 5
    border.width: 2
    border.color: Theme.accent
}
