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

    ContentView {
        anchors.fill: parent
        appModel: window.appModel
    }
}
