import QtQuick
import QtQuick.Layouts
import Quillmere

// One section of a grouped form: a header over a rounded box of rows.
ColumnLayout {
    id: root

    property string title
    default property alias content: rows.data

    spacing: 6
    Layout.fillWidth: true

    PlainLabel {
        text: root.title
        font.pointSize: Theme.callout
        font.weight: Theme.semibold
        color: Theme.secondary
        Layout.leftMargin: 4
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight + 24
        radius: 8
        color: Theme.textBackground
        border.color: Theme.separator

        ColumnLayout {
            id: rows
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
        }
    }
}
