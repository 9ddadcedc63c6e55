import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The window's one alert, telling the outcome of the last action. It opens
// whenever the model posts a message and clears the message on any close.
Popup {
    id: alert

    required property StatusMessage status
    readonly property bool hasMessage: status.message !== null && status.message !== undefined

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
        target: alert.status
        function onMessageChanged() { alert.follow() }
    }
    Component.onCompleted: follow()
    onClosed: if (hasMessage) status.dismiss()
    // Its one button has the keyboard, with its ring: Return, Space or
    // Escape closes the alert and the focus goes back where it came from.
    property Item okButton: null
    onOpened: if (okButton) okButton.forceActiveFocus(Qt.TabFocusReason)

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
            text: alert.hasMessage ? alert.status.message : ""
            font.pointSize: Theme.callout
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        QmButton {
            objectName: "actionAlertOK"
            focus: true
            buttonStyle: "prominent"
            label: "OK"
            onClicked: alert.close()
            Layout.alignment: Qt.AlignRight
            Component.onCompleted: alert.okButton = this
            // However it gets the focus back (the menu that asked for the
            // action closing after the alert opened hands it over as a
            // popup's), its ring shows: Return and Escape act here.
            onActiveFocusChanged: if (activeFocus && focusReason !== Qt.MouseFocusReason) focusReason = Qt.TabFocusReason
        }
    }
}
