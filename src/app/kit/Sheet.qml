import QtQuick
import QtQuick.Controls
import Quillmere

// A modal sheet over the window. It follows `shown` (bound to a model flag)
// and reports every close, by any means, through `dismissed`, so the owner
// writes the flag back. Escape closes it; Return presses `defaultButton`.
Popup {
    id: sheet

    property bool shown: false
    property Item defaultButton: null
    signal dismissed

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 20

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && sheet.defaultButton !== null && sheet.defaultButton.enabled
        onActivated: sheet.defaultButton.clicked()
    }
}
