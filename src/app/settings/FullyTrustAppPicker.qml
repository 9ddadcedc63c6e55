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

    // What the candidates are drawn from: the picker below follows it.
    required property Lists lists
    required property AppTrust trust

    objectName: "fullyTrustPicker"
    implicitWidth: 320
    // As tall as its rows, up to a limit past which the list scrolls.
    implicitHeight: Math.min(360, column.implicitHeight)

    FullyTrustPicker {
        id: picker
        lists: root.lists
        trust: root.trust
    }

    // The keyboard's row, by app: the picker's own, not the model's.
    property string cursorKey: ""

    // The cursor stays in its place, on the app after the one added.
    function add(key) {
        root.cursorKey = key
        const at = list.currentIndex
        root.trust.toggleFullyTrust(key)
        const left = picker.candidates.count
        root.cursorKey = left > 0 ? picker.candidates.idAt(Math.max(0, Math.min(at, left - 1))) : ""
    }

    ColumnLayout {
        id: column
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

        KeyedListView {
            id: list
            objectName: "fullyTrustCandidates"
            visible: count > 0
            clip: true
            model: picker.candidates
            selectedKey: root.cursorKey
            onKeyChosen: (key) => root.cursorKey = key
            pageRows: 8
            topMargin: 2
            bottomMargin: 4
            implicitHeight: contentHeight + topMargin + bottomMargin
            // The rows mark the keyboard's row themselves.
            highlight: null
            // A keystroke's rows take over the delegates of those it took
            // away; a row holds nothing but bindings to its roles.
            reuseItems: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.name: "Apps to trust fully"
            ScrollBar.vertical: PaneScrollBar {}

            // Coming from the search field, the keyboard starts at the top.
            onActiveFocusChanged: if (list.activeFocus && list.currentIndex < 0) list.moveTo(0)
            // With the last app added, typing goes on in the search field.
            onCountChanged: if (count === 0 && activeFocus) search.forceActiveFocus()

            Keys.onSpacePressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))
            Keys.onReturnPressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))
            Keys.onEnterPressed: if (currentIndex >= 0) root.add(picker.candidates.idAt(currentIndex))

            delegate: FullyTrustCandidateRow {
                id: candidate
                width: ListView.view.width
                onChosen: (key) => root.add(key)
                // Kept aside for reuse, a row is hidden: out of the
                // accessibility tree and of item searches.
                ListView.onPooled: candidate.visible = false
                ListView.onReused: candidate.visible = true
            }
        }
    }
}
