import QtQuick
import QtQuick.Layouts
import Quillmere

// A coloured capsule with a short text.
Rectangle {
    id: root

    property string text
    property color tint: Theme.gray
    property real fillOpacity: 0.18
    property int weight: Theme.semibold

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    // A narrow row shortens its texts, never a badge.
    Layout.minimumWidth: implicitWidth
    radius: height / 2
    color: Theme.fill(tint, fillOpacity)

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font.pointSize: Theme.caption
        font.weight: root.weight
    }
}
