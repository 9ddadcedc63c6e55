pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The raw values behind a grant, folded away until the user opens them.
DisclosureGroup {
    id: root

    // The detail's raw rows (roles label and value); they change only with
    // the grant, so typing a note keeps them and their scroll.
    required property KeyedListModel rows

    objectName: "rawGrantDetails"
    title: "Raw"
    expanded: false
    Layout.fillWidth: true

    // The rows are made the first time the block is opened, then kept:
    // most grants are looked at with it closed.
    property bool opened: false
    onExpandedChanged: if (expanded) opened = true

    BoundLoader {
        active: root.opened
        visible: active
        Layout.fillWidth: true
        sourceComponent: ScrollView {
            id: rawScroll
            objectName: "rawScroll"
            implicitHeight: Math.min(180, column.implicitHeight + 6)
            clip: true
            contentWidth: availableWidth
            // Drawn while the rows run past the box, where the style puts its
            // own, in a column of its own beside them.
            rightPadding: rawBar.overflows ? rawBar.width : 0
            ScrollBar.vertical: PaneScrollBar {
                id: rawBar
                parent: rawScroll
                x: rawScroll.mirrored ? 0 : rawScroll.width - width
                y: rawScroll.topPadding
                height: rawScroll.availableHeight
            }

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 6
                y: 6
                Repeater {
                    model: root.rows
                    RawDetailRow {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
