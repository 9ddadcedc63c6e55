import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The window's one alert, telling the outcome of the last action. It opens
// whenever the model posts a message and clears the message on any close.
Popup {
    id: alert

    required property AppModel appModel
    readonly property bool hasMessage: appModel.grantActions.actionMessage !== null && appModel.grantActions.actionMessage !== undefined

    objectName: "actionAlert"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 20
    width: 340

    function follow() {
        if (hasMessage)
            open()
        else
            close()
    }

    Connections {
        target: alert.appModel.grantActions
        function onActionMessageChanged() { alert.follow() }
    }
    Component.onCompleted: follow()
    onClosed: if (hasMessage) appModel.grantActions.actionMessage = null

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: alert.opened
        onActivated: alert.close()
    }

    contentItem: ColumnLayout {
        spacing: 12

        PlainLabel {
            text: "Quillmere"
            font.pointSize: Theme.headline
            font.weight: Theme.semibold
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            text: alert.hasMessage ? alert.appModel.grantActions.actionMessage : ""
            font.pointSize: Theme.callout
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        QmButton {
            buttonStyle: "prominent"
            label: "OK"
            onClicked: alert.close()
            Layout.alignment: Qt.AlignRight
        }
    }
}
