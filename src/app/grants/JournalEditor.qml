pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The user's journal of one grant: status, review date and note. Every edit
// goes at once to the model, which shows it at once and saves it after;
// what is shown is always what the model holds.
ColumnLayout {
    id: root

    required property Journal journal
    // The selected grant's detail.
    required property SelectedGrantDetail grant

    readonly property var statuses: root.journal.statusValues
    readonly property string grantID: grant.id
    readonly property string storedNote: grant.note
    readonly property bool noteRefused: root.journal.noteRefusal !== null && root.journal.refusedNoteGrantID === root.grantID

    objectName: "journalEditor"
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        PlainLabel {
            text: "Status"
            color: Theme.secondary
        }
        Item {
            Layout.fillWidth: true
        }
        ComboBox {
            id: statusPicker
            objectName: "statusPicker"
            Layout.preferredWidth: 150
            font.pointSize: Theme.body
            model: root.journal.statusNames
            Accessible.name: "Status"
            currentIndex: root.statuses.indexOf(root.grant.status)
            // Drawn as text: the style's image indicator is never released.
            indicator: PlainLabel {
                x: statusPicker.width - width - 8
                y: (statusPicker.height - height) / 2
                text: "▾"
                color: Theme.secondary
            }
            onActivated: (index) => {
                root.journal.updateStatus(root.statuses[index], root.grantID)
                // The choice may have failed to save: show what the model holds.
                currentIndex = Qt.binding(() => root.statuses.indexOf(root.grant.status))
            }
        }
    }

    // Made only while shown: its month grid is many items that most
    // grants, never set to be reviewed later, would not use.
    BoundLoader {
        active: root.grant.asksReviewDate
        visible: active
        sourceComponent: DateField {
            objectName: "reviewDate"
            label: "Review"
            date: root.grant.reviewDate ? root.grant.reviewDate : new Date()
            onPicked: (date) => root.journal.updateReviewDate(date, root.grantID)
        }
    }

    // A date the journal cannot keep is refused here, where it was picked.
    PlainLabel {
        objectName: "reviewDateRefusal"
        visible: text !== ""
        text: root.journal.reviewDateRefusedGrantID === root.grantID ? root.journal.reviewDateRefusal : ""
        color: Theme.red
        font.pointSize: Theme.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // The texts wrap, so a narrow pane keeps them whole.
    ColumnLayout {
        spacing: 2
        Layout.topMargin: 2
        Layout.fillWidth: true
        PlainLabel {
            text: "Why this access exists"
            font.pointSize: Theme.callout
            font.weight: Theme.semibold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainLabel {
            text: "Note why you granted this, so future-you remembers."
            font.pointSize: Theme.caption
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    TextArea {
        id: note
        objectName: "noteEditor"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 150
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pointSize: Theme.body
        color: Theme.primary
        Accessible.name: "Note"
        background: Rectangle {
            color: Theme.textBackground
            radius: 6
            border.width: note.activeFocus ? 2 : 1
            border.color: note.activeFocus ? Theme.accent : Theme.separator
        }
        // Tab leaves the note for the next control, as everywhere else in
        // the window; a note has little use for tab characters. Shift+Tab
        // is the window's (it retraces Tab).
        Keys.onTabPressed: {
            const next = note.nextItemInFocusChain(true)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }

        // Set while the text follows the model, so that only the user's own
        // edits are written back (a TextArea reports both alike).
        property bool following: false

        // `carry`: the caret stays where the user was typing, across what
        // a save, a merge or another window laid around it.
        function follow(carry) {
            if (text === root.storedNote)
                return
            following = true
            const before = text
            const caret = cursorPosition
            text = root.storedNote
            if (carry)
                cursorPosition = root.journal.caretAfter(before, caret, root.storedNote)
            following = false
        }

        onTextChanged: {
            if (following || text === root.storedNote)
                return
            // Shown by the model at once: the text never goes back.
            root.journal.updateNote(text, root.grantID)
        }

        Component.onCompleted: follow(false)

        PlainLabel {
            objectName: "notePlaceholder"
            visible: root.storedNote === ""
            // Where the typed text starts, wrapping as the text would.
            x: note.leftPadding
            y: note.topPadding
            width: note.width - note.leftPadding - note.rightPadding
            wrapMode: Text.Wrap
            text: "e.g. “Needed for the game macros I set up.”"
            color: Theme.tertiary
        }
    }

    PlainLabel {
        objectName: "noteRefusalLine"
        visible: root.noteRefused && note.text !== root.storedNote
        text: visible ? root.journal.noteRefusal : ""
        color: Theme.red
        font.pointSize: Theme.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // Another window saved a note here that this one had not shown: its
    // text was kept, and what was typed here follows it.
    PlainLabel {
        objectName: "noteMergedLine"
        visible: root.journal.mergedNoteGrantID === root.grantID && root.grantID !== ""
        text: "Another window saved a note here meanwhile: its changes and yours are both kept."
        color: Theme.secondary
        font.pointSize: Theme.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // A note refused as too long stays as typed, the reason below it.
    onStoredNoteChanged: {
        if (!root.noteRefused)
            note.follow(true)
    }
    onGrantIDChanged: note.follow(false)
}
