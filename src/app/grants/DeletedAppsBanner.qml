import QtQuick
import QtQuick.Layouts
import Quillmere

// Grants of apps that are gone, with the way to the cleanup help.
Rectangle {
    id: root

    // How many grants belong to apps that are gone, as a sentence.
    required property string message

    signal helpRequested()

    objectName: "deletedAppsBanner"
    color: Theme.fill(Theme.orange, 0.1)
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Symbol {
            name: "trash"
            color: Theme.orange
        }
        PlainLabel {
            objectName: "deletedAppsText"
            text: root.message
            font.pointSize: Theme.callout
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        QmButton {
            label: "How to remove…"
            buttonStyle: "bordered"
            controlSize: "small"
            onClicked: root.helpRequested()
        }
    }
}
