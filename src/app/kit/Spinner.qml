import QtQuick
import QtQuick.Controls

// A busy indicator that exists only while `running`. The style's own fades
// out over a quarter second once stopped, drawing frame after frame of an
// indicator already hidden.
Loader {
    id: root

    property bool running: false
    // The indicator's own name, as tests and tools find it.
    property string indicatorName
    // The indicator's size; the style's when not set.
    property real size: -1
    property real padding: 6

    active: running
    visible: running
    sourceComponent: BusyIndicator {
        running: true
    }
    onLoaded: item.objectName = root.indicatorName

    Binding {
        target: root.item
        property: "padding"
        value: root.padding
        when: root.item !== null
    }
    Binding {
        target: root.item
        property: "implicitWidth"
        value: root.size
        when: root.item !== null && root.size >= 0
    }
    Binding {
        target: root.item
        property: "implicitHeight"
        value: root.size
        when: root.item !== null && root.size >= 0
    }
}
