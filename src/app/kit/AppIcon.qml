import QtQuick
import Quillmere

// An app's icon in the square its caller gives: a drawn icon when the app
// icons are given one for the path (the demonstration apps in screenshot
// mode), else the bundle's own icon while something exists at the path, else
// a placeholder.
Item {
    id: root

    // The bundle path, or null.
    property var path: null
    readonly property string shows: image.demoSymbol !== "" ? "demo" : image.hasIcon ? "icon" : "placeholder"

    objectName: "appIcon"

    AppIconImage {
        id: image
        anchors.fill: parent
        path: typeof root.path === "string" ? root.path : ""
        visible: root.shows === "icon"
    }

    // Made only where drawn icons stand in (screenshot mode). A Loader, not
    // a BoundLoader: this file's components are not bound, so the icon is
    // handed its values here.
    Loader {
        anchors.fill: parent
        active: root.shows === "demo"
        sourceComponent: DemoAppIcon {}
        onLoaded: {
            const icon = item as DemoAppIcon
            icon.symbol = Qt.binding(() => image.demoSymbol)
            icon.colorName = Qt.binding(() => image.demoColor)
        }
    }

    Symbol {
        visible: root.shows === "placeholder"
        anchors.centerIn: parent
        name: "app.dashed"
        size: Math.max(1, Math.min(root.width, root.height) / 1.4)
        color: Theme.secondary
    }
}
