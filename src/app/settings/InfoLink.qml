import QtQuick
import QtQuick.Layouts
import Quillmere

// A link-styled row of the Settings pane: its symbol, its title as given, and
// a small chevron right after the title; a click runs `clicked`.
QmButton {
    id: root

    property string title
    property string systemImage

    label: title
    buttonStyle: "link"
    Layout.alignment: Qt.AlignLeft

    contentItem: RowLayout {
        spacing: 6
        Symbol {
            name: root.systemImage
            size: root.labelSize
            color: root.labelColor
            Layout.alignment: Qt.AlignVCenter
        }
        PlainLabel {
            text: root.title
            color: root.labelColor
            font.pointSize: root.labelSize
            font.underline: root.hovered
            Layout.alignment: Qt.AlignVCenter
        }
        Symbol {
            objectName: "infoLinkChevron"
            name: "chevron.right"
            size: Theme.caption2
            color: root.labelColor
            opacity: 0.5
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
