import QtQuick
import QtQuick.Controls
import Quillmere

// The application's one window.
ApplicationWindow {
    id: window

    required property AppModel appModel

    title: "Quillmere"
    width: 1280
    height: 820
    minimumWidth: 1040
    minimumHeight: 640
    visible: true
    color: Theme.windowBackground
    // Selected text in every field: white on the accent, well over 4.5:1.
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.white

    ContentView {
        anchors.fill: parent
        appModel: window.appModel
    }
}
