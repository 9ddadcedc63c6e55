import QtQuick
import QtQuick.Layouts
import Quillmere

// A symbol image beside a text, like a label of the platform.
RowLayout {
    id: root

    property string symbol
    property string text
    property real pointSize: Theme.body
    property int weight: Theme.regular
    property color color: Theme.primary
    property color symbolColor: color
    property alias elide: label.elide
    property alias wrapMode: label.wrapMode
    property alias maximumLineCount: label.maximumLineCount

    spacing: 6

    Symbol {
        name: root.symbol
        size: root.pointSize
        color: root.symbolColor
        Layout.alignment: Qt.AlignVCenter
    }
    PlainLabel {
        id: label
        text: root.text
        color: root.color
        font.pointSize: root.pointSize
        font.weight: root.weight
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
}
