import QtQuick
import QtQuick.Layouts
import Quillmere

// A hairline across (or, when vertical, down) its container.
Rectangle {
    property bool vertical: false

    color: Theme.separator
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    Layout.fillWidth: !vertical
    Layout.fillHeight: vertical
}
