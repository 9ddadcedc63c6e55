import QtQuick
import QtQuick.Layouts
import Quillmere

// What the extensions list shows, why it may differ from System Settings,
// and that it changes nothing.
ColumnLayout {
    id: root

    objectName: "extensionsInfo"
    spacing: 12

    PlainLabel {
        text: "About this list"
        font.pointSize: Theme.headline
        font.weight: Theme.semibold
        Layout.fillWidth: true
    }
    PlainLabel {
        text: "The same extensions as System Settings ▸ Login Items & Extensions, gathered from across macOS."
        font.pointSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    SymbolLabel {
        symbol: "minus.circle"
        text: "Why some may be missing"
        pointSize: Theme.callout
        weight: Theme.medium
        Layout.fillWidth: true
    }
    PlainLabel {
        text: "A few extension kinds use mechanisms with no clean registry (e.g. legacy Spotlight importers), so they may not show. macOS also hides some of its own per category — we mirror that where it does, but a handful of system/internal ones can still appear here, so this list may run slightly longer than Settings."
        font.pointSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    SymbolLabel {
        symbol: "eye"
        text: "Read-only"
        pointSize: Theme.callout
        weight: Theme.medium
        Layout.fillWidth: true
    }
    PlainLabel {
        text: "Quillmere shows whether each is enabled but doesn't change it — turn extensions on or off in Login Items & Extensions."
        font.pointSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
