import QtQuick
import QtQuick.Layouts
import Quillmere

// A point of the guidance sheets: a symbol, a title and a detail text, shown
// as given, the detail on as many lines as it needs.
RowLayout {
    id: root

    property string icon
    property string title
    property string detail

    objectName: "onboardingPoint"
    spacing: 12
    Layout.fillWidth: true

    Item {
        implicitWidth: 28
        implicitHeight: symbol.implicitHeight
        Layout.alignment: Qt.AlignTop
        Symbol {
            id: symbol
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: Theme.title3
            color: Theme.accent
        }
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        PlainLabel {
            objectName: "pointTitle"
            text: root.title
            font.pointSize: Theme.callout
            font.weight: Theme.semibold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainLabel {
            objectName: "pointDetail"
            text: root.detail
            color: Theme.secondary
            font.pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
