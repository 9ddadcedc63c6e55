pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// Grants gone since the last review, folded away at first; the explanation
// shows either way.
Rectangle {
    id: root

    // The grants gone since the last review.
    required property KeyedListModel removed
    property bool expanded: false
    // The tallest the open list grows before it scrolls.
    property real maximumRowsHeight: 240
    readonly property int count: removed.count

    objectName: "removedGrantsNote"
    color: Theme.fill(Theme.red, 0.07)
    implicitHeight: column.implicitHeight + 20

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 6

        // A disclosure: a click, or Space or Return while it has the focus,
        // opens and closes the list.
        Item {
            id: toggle
            objectName: "removedGrantsToggle"
            readonly property string title: root.removed.countText + " removed since your last review"
            implicitWidth: toggleRow.implicitWidth
            implicitHeight: toggleRow.implicitHeight
            activeFocusOnTab: true

            Accessible.role: Accessible.Button
            Accessible.name: toggle.title
            Accessible.checkable: true
            Accessible.checked: root.expanded
            Accessible.onPressAction: root.expanded = !root.expanded
            Keys.onSpacePressed: root.expanded = !root.expanded
            Keys.onReturnPressed: root.expanded = !root.expanded
            Keys.onEnterPressed: root.expanded = !root.expanded

            RowLayout {
                id: toggleRow
                spacing: 4
                Symbol {
                    name: "chevron.right"
                    size: Theme.callout
                    color: Theme.red
                    rotation: root.expanded ? 90 : 0
                }
                SymbolLabel {
                    symbol: "minus.circle"
                    text: toggle.title
                    pointSize: Theme.callout
                    weight: Theme.medium
                    color: Theme.red
                }
            }
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: -3
                anchors.rightMargin: -3
                radius: 4
                color: "transparent"
                border.color: Theme.accent
                border.width: 2
                visible: toggle.activeFocus
            }
            TapHandler {
                onTapped: {
                    toggle.forceActiveFocus(Qt.MouseFocusReason)
                    root.expanded = !root.expanded
                }
            }
        }

        // The rows are made only while the list is open, and only those in
        // view: a reset store or a system update can take thousands of grants
        // at once. Past `maximumRowsHeight` the list scrolls, so the page's
        // own list keeps its room.
        BoundLoader {
            active: root.expanded
            visible: active
            Layout.topMargin: 6
            Layout.fillWidth: true
            sourceComponent: ScrollArea {
                objectName: "removedGrantsRows"
                implicitHeight: Math.min(rows.contentHeight, root.maximumRowsHeight)
                Accessible.name: toggle.title

                ListView {
                    id: rows
                    model: root.removed
                    spacing: 6
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: RowLayout {
                        id: entryRow
                        required property string permission
                        required property string appName
                        required property string identifier
                        width: ListView.view.width
                        spacing: 8
                        Symbol {
                            name: "minus.circle.fill"
                            size: Theme.caption
                            color: Theme.red
                        }
                        ColumnLayout {
                            spacing: 1
                            Layout.fillWidth: true
                            PlainLabel {
                                text: entryRow.permission + " — " + entryRow.appName
                                font.pointSize: Theme.subheadline
                                // A long name wraps rather than running out of the note.
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            PlainLabel {
                                text: entryRow.identifier
                                font.pointSize: Theme.caption
                                color: Theme.secondary
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }
        }

        PlainLabel {
            text: "A grant can disappear when an app is updated (macOS may reset it on a new version) or removed. If the app is still installed and you want the access back, re-grant it in System Settings. “Mark Reviewed” clears this list."
            font.pointSize: Theme.caption
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
