import QtQuick
import QtQuick.Controls
import Quillmere

// A modal sheet over the window. It follows `shown` (bound to a model flag)
// and reports every close, by any means, through `dismissed`, so the owner
// writes the flag back. Escape closes it; Return presses `defaultButton`.
// Given a `page` (a SheetPage), or the file of one with the properties it is
// given (`pageFile`, `pageProperties`: its types loaded only when it first
// opens), the sheet builds it afresh each time it opens, takes its default
// button from it and closes when it asks to.
Popup {
    id: sheet

    property bool shown: false
    property Component page: null
    property url pageFile
    property var pageProperties: ({})
    readonly property bool hasPage: page !== null || String(pageFile) !== ""
    // The page on show, while there is one.
    readonly property SheetPage current: {
        const body = sheet.contentItem as BoundLoader
        const made = body ? body.item : null
        const fromFile = made as FileLoader
        return (fromFile ? fromFile.item : made) as SheetPage
    }
    property QmButton defaultButton: current ? current.defaultButton : null
    signal dismissed

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: hasPage ? 0 : 20

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    contentItem: BoundLoader {
        active: sheet.visible
        focus: true
        sourceComponent: sheet.page ?? (String(sheet.pageFile) !== "" ? filePage : null)
        initialProperties: sheet.page ? {} : { file: sheet.pageFile, properties: sheet.pageProperties }
    }

    Component {
        id: filePage
        FileLoader {}
    }

    Connections {
        target: sheet.current
        function onDismissRequested() {
            sheet.close()
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && sheet.defaultButton !== null && sheet.defaultButton.enabled
                 && !(sheet.current && sheet.current.holdsReturn)
        onActivated: sheet.defaultButton.clicked()
    }
}
