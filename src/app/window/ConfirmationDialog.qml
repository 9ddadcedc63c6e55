import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The one confirmation of a pending grant action. It opens and closes with the
// model's pending action; any close other than the confirming button clears
// the action, so nothing runs. It opens with the keyboard on "Cancel", so a
// stray Return never confirms a destructive action; Return and Space press
// the focused button.
Popup {
    id: dialog

    required property ConfirmedActions actions

    objectName: "confirmationDialog"
    modal: true
    focus: true
    // A reset under way cannot be called off: the dialog waits for it.
    closePolicy: dialog.actions.pendingBusy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 20
    width: 380

    function follow() {
        if (actions.hasPendingAction)
            open()
        else
            close()
    }

    Connections {
        target: dialog.actions
        function onConfirmationChanged() { dialog.follow() }
    }
    Component.onCompleted: follow()
    onClosed: if (actions.hasPendingAction) actions.cancelPendingAction()
    // Given afresh at each opening, so that its ring shows as for a Tab.

    // The dialog opens with the keyboard on Cancel, drawn with its ring.
    property Item initialFocus: null
    onAboutToShow: if (initialFocus) initialFocus.focus = false
    onOpened: if (initialFocus) initialFocus.forceActiveFocus(Qt.TabFocusReason)

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    contentItem: ColumnLayout {
        spacing: 12

        PlainLabel {
            text: dialog.actions.pendingTitle
            font.pointSize: Theme.headline
            font.weight: Theme.semibold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainLabel {
            text: dialog.actions.pendingMessage
            font.pointSize: Theme.callout
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            QmButton {
                objectName: "confirmationCancel"
                Component.onCompleted: dialog.initialFocus = this
                label: "Cancel"
                enabled: !dialog.actions.pendingBusy
                onClicked: dialog.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            QmButton {
                objectName: "confirmationConfirm"
                visible: dialog.actions.hasPendingAction
                enabled: !dialog.actions.pendingBusy
                label: dialog.actions.pendingConfirmTitle
                destructive: true
                onClicked: dialog.actions.performPendingAction()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
