import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The one confirmation of a pending grant action. It opens and closes with the
// model's pending action; any close other than the confirming button clears
// the action, so nothing runs.
Popup {
    id: dialog

    required property AppModel appModel
    required property WindowState windowState

    objectName: "confirmationDialog"
    modal: true
    focus: true
    // A reset under way cannot be called off: the dialog waits for it.
    closePolicy: dialog.windowState.pendingBusy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 20
    width: 380

    function follow() {
        if (windowState.hasPendingAction)
            open()
        else
            close()
    }

    Connections {
        target: dialog.windowState
        function onPendingActionChanged() { dialog.follow() }
    }
    Component.onCompleted: follow()
    onClosed: if (windowState.hasPendingAction) appModel.grantActions.cancelPendingAction()

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    contentItem: ColumnLayout {
        spacing: 12

        PlainLabel {
            text: dialog.windowState.pendingTitle
            font.pointSize: Theme.headline
            font.weight: Theme.semibold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainLabel {
            text: dialog.windowState.pendingMessage
            font.pointSize: Theme.callout
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            QmButton {
                label: "Cancel"
                enabled: !dialog.windowState.pendingBusy
                onClicked: dialog.close()
            }
            QmButton {
                visible: dialog.windowState.hasPendingAction
                enabled: !dialog.windowState.pendingBusy
                label: dialog.windowState.pendingConfirmTitle
                destructive: true
                onClicked: dialog.appModel.grantActions.performPendingAction()
            }
        }
    }
}
