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
    // Laid on white, not see-through: the text keeps its contrast on a
    // selected or tinted row as on a plain one.
    color: Qt.tint(Theme.textBackground, Theme.fill(tint, fillOpacity))

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font.pointSize: Theme.caption
        font.weight: root.weight
    }
}
