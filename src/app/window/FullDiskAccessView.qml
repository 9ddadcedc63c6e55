import QtQuick
import QtQuick.Layouts
import Quillmere

// The whole window while the privacy database refused the read and nothing
// was found: what is needed, and the two ways forward.
Item {
    id: root

    required property Links links

    // The holder scans again.
    signal refreshRequested()

    objectName: "fullDiskAccessPage"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 16

        Item {
            Layout.fillHeight: true
        }
        Symbol {
            name: "lock.shield"
            size: 44
            color: Theme.secondary
            Layout.alignment: Qt.AlignHCenter
        }
        ColumnLayout {
            spacing: 6
            Layout.alignment: Qt.AlignHCenter
            PlainLabel {
                text: "Full Disk Access needed"
                font.pointSize: Theme.title2
                font.weight: Theme.semibold
                Layout.alignment: Qt.AlignHCenter
            }
            PlainLabel {
                text: "Quillmere needs permission to read macOS permission records."
                color: Theme.secondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.maximumWidth: root.width - 64
                Layout.alignment: Qt.AlignHCenter
            }
        }
        RowLayout {
            spacing: 10
            Layout.alignment: Qt.AlignHCenter
            QmButton {
                buttonStyle: "prominent"
                label: "Open Settings"
                symbol: "gearshape"
                onClicked: root.links.openFullDiskAccessSettings()
            }
            QmButton {
                label: "Scan Again"
                symbol: "arrow.clockwise"
                onClicked: root.refreshRequested()
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
