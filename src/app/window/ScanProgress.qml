import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// Shown in place of everything until the first scan has been applied.
Item {
    objectName: "scanProgress"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            running: true
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            text: "Scanning permissions…"
            color: Theme.secondary
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
