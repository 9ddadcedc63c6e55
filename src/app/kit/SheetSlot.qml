import QtQuick
import QtQuick.Layouts
import Quillmere

// The body of a sheet: the view given as `content`; while no view fills the
// slot, a lone "Close" button so the sheet can still be put away by pointer.
Item {
    id: root

    property Component content: null
    signal closeRequested

    implicitWidth: root.content ? loader.implicitWidth : fallback.implicitWidth
    implicitHeight: root.content ? loader.implicitHeight : fallback.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        active: root.content !== null
        sourceComponent: root.content
    }

    QmButton {
        id: fallback
        visible: root.content === null
        anchors.centerIn: parent
        label: "Close"
        onClicked: root.closeRequested()
    }
}
