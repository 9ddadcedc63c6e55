import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A search box over a text its caller owns: it shows `text`, and reports
// every edit (clearing included) through `edited`; it neither trims nor filters.
Rectangle {
    id: root

    property string text
    property string placeholder: "Search"
    signal edited(string text)

    implicitHeight: row.implicitHeight + 12
    implicitWidth: 200
    radius: 8
    color: Theme.fill(Theme.textBackground, 0.6)
    border.color: field.activeFocus ? Theme.accent : Theme.separator
    border.width: field.activeFocus ? 2 : 1
    clip: true

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 6

        Symbol {
            name: "magnifyingglass"
            color: Theme.secondary
            Layout.alignment: Qt.AlignVCenter
        }
        TextField {
            id: field
            objectName: "searchInput"
            text: root.text
            placeholderText: root.placeholder
            placeholderTextColor: Theme.tertiary
            color: Theme.primary
            font.pointSize: Theme.body
            background: null
            padding: 0
            selectByMouse: true
            Accessible.name: root.placeholder
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            onTextEdited: root.edited(text)
        }
        QmButton {
            objectName: "searchClear"
            visible: root.text !== ""
            buttonStyle: "plain"
            symbol: "xmark.circle.fill"
            labelColor: Theme.secondary
            Accessible.name: "Clear"
            Layout.alignment: Qt.AlignVCenter
            onClicked: root.edited("")
        }
    }
}
