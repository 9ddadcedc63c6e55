pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The apps that may be fully trusted, filtered by a search typed into it; a
// click (or Space or Return on the current row) adds the app, which then
// leaves the list. The picker stays open, so several can be added in a row.
FocusScope {
    id: root

    required property AppModel appModel

    objectName: "fullyTrustPicker"
    implicitWidth: 320
    implicitHeight: 360

    FullyTrustPicker {
        id: picker
        model: root.appModel
    }

    function add(key) {
        root.appModel.toggleFullyTrust(key)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.margins: 8

            Symbol {
                name: "magnifyingglass"
                color: Theme.secondary
                Layout.alignment: Qt.AlignVCenter
            }
            TextField {
                id: search
                objectName: "fullyTrustSearch"
                focus: true
                placeholderText: "Search apps"
                placeholderTextColor: Theme.tertiary
                color: Theme.primary
                font.pointSize: Theme.body
                background: null
                padding: 0
                selectByMouse: true
                Accessible.name: "Search apps"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                onTextEdited: picker.search = text
                Keys.onDownPressed: if (list.count > 0) list.forceActiveFocus(Qt.TabFocusReason)
            }
        }

        Divider {}

        PlainLabel {
            objectName: "fullyTrustEmpty"
            visible: list.count === 0
            text: picker.search === "" ? "No downloaded apps with permissions." : "No matches."
            color: Theme.secondary
            font.pointSize: Theme.callout
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.minimumHeight: 90
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
        }

        ListView {
            id: list
            objectName: "fullyTrustCandidates"
            visible: count > 0
            clip: true
            model: picker.candidates
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: true
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: "Apps to trust fully"
            ScrollBar.vertical: ScrollBar {}

            // With the last app added, typing goes on in the search field.
            onCountChanged: if (count === 0 && activeFocus) search.forceActiveFocus()

            Keys.onSpacePressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))
            Keys.onReturnPressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))
            Keys.onEnterPressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Home)
                    currentIndex = 0
                else if (event.key === Qt.Key_End)
                    currentIndex = count - 1
                else if (event.key === Qt.Key_PageUp)
                    currentIndex = Math.max(0, currentIndex - 8)
                else if (event.key === Qt.Key_PageDown)
                    currentIndex = Math.min(count - 1, currentIndex + 8)
                else
                    return
                event.accepted = true
            }

            delegate: Rectangle {
                id: row

                required property int index
                required property string key
                required property string name
                required property var path
                readonly property bool current: ListView.isCurrentItem && list.activeFocus

                objectName: "fullyTrustCandidate"
                width: ListView.view.width
                implicitHeight: content.implicitHeight + 10
                color: current ? Theme.fill(Theme.accent, 0.16) : hover.hovered ? Theme.fill(Theme.primary, 0.05) : "transparent"
                border.color: current ? Theme.accent : "transparent"
                border.width: current ? 1 : 0

                Accessible.role: Accessible.Button
                Accessible.name: "Fully trust " + row.name
                Accessible.onPressAction: root.add(row.key)

                RowLayout {
                    id: content
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    spacing: 8

                    AppIcon {
                        path: row.path
                        screenshotMode: root.appModel.screenshotMode
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        Layout.alignment: Qt.AlignVCenter
                    }
                    ValueText {
                        objectName: "fullyTrustCandidateName"
                        value: row.name
                        selectable: false
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Symbol {
                        name: "plus.circle.fill"
                        color: Theme.green
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
                HoverHandler {
                    id: hover
                }
                TapHandler {
                    onTapped: {
                        list.currentIndex = row.index
                        root.add(row.key)
                    }
                }
            }
        }
    }
}
