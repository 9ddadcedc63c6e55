import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quillmere

// The save dialog that answers the model's save-panel requests (Export): the
// request's title and message, the name field, the folder with a button to
// choose another, and Save. A name without the request's extension gets it;
// an existing file is replaced only after the user confirms.
Dialog {
    id: dialog

    required property SavePanel panel
    property url folder
    property string message
    // What Save writes: the folder and the typed name, with the extension;
    // empty while the name is no file name.
    readonly property url chosenFile: dialog.panel.fileIn(dialog.folder, nameField.text)
    readonly property string chosenName: {
        const path = decodeURIComponent(String(dialog.chosenFile))
        return path.slice(path.lastIndexOf("/") + 1)
    }
    property bool confirmingReplace: false
    property bool answered: false

    objectName: "saveDialog"
    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 3)
    width: Math.min(520, parent.width - 40)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 18

    function save() {
        if (String(dialog.chosenFile) === "")
            return
        if (!dialog.confirmingReplace && dialog.panel.exists(dialog.chosenFile)) {
            dialog.confirmingReplace = true
            return
        }
        dialog.answered = true
        dialog.panel.accept(dialog.chosenFile)
        dialog.close()
    }

    function cancel() {
        dialog.close()
    }

    onClosed: if (!dialog.answered) dialog.panel.cancel()

    Connections {
        target: dialog.panel
        function onRequested(title, message, fileName, nameFilters) {
            dialog.title = title
            dialog.message = message
            dialog.confirmingReplace = false
            dialog.answered = false
            nameField.text = fileName
            dialog.open()
            nameField.forceActiveFocus()
            // The name is selected without its extension, ready to be typed over.
            const dot = fileName.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : fileName.length)
        }
    }

    header: PlainLabel {
        text: dialog.title
        font.pointSize: Theme.headline
        font.weight: Theme.semibold
        padding: 18
        bottomPadding: 0
        elide: Text.ElideRight
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        PlainLabel {
            objectName: "saveMessage"
            text: dialog.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        GridLayout {
            columns: 3
            columnSpacing: 8
            rowSpacing: 8
            Layout.fillWidth: true

            PlainLabel {
                text: "Save As:"
                Layout.alignment: Qt.AlignRight
            }
            TextField {
                id: nameField
                objectName: "saveName"
                font.pointSize: Theme.body
                selectByMouse: true
                Accessible.name: "Save As"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                onTextEdited: dialog.confirmingReplace = false
                onAccepted: dialog.save()
            }
            PlainLabel {
                text: "Where:"
                Layout.alignment: Qt.AlignRight
            }
            ValueText {
                objectName: "saveFolder"
                value: decodeURIComponent(String(dialog.folder).replace(/^file:\/\//, ""))
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
            QmButton {
                objectName: "saveChooseFolder"
                label: "Choose…"
                controlSize: "small"
                onClicked: folderDialog.open()
            }
        }
        PlainLabel {
            objectName: "saveReplaceQuestion"
            visible: dialog.confirmingReplace
            text: "“" + dialog.chosenName + "” already exists. Do you want to replace it?"
            color: Theme.red
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        QmButton {
            objectName: "saveCancel"
            label: "Cancel"
            onClicked: dialog.cancel()
        }
        QmButton {
            objectName: "saveConfirm"
            label: dialog.confirmingReplace ? "Replace" : "Save"
            buttonStyle: "prominent"
            enabled: String(dialog.chosenFile) !== ""
            onClicked: dialog.save()
            Layout.rightMargin: 18
            Layout.bottomMargin: 18
        }
    }

    FolderDialog {
        id: folderDialog
        objectName: "saveFolderDialog"
        title: "Choose a Folder"
        currentFolder: dialog.folder
        onAccepted: {
            dialog.folder = selectedFolder
            dialog.confirmingReplace = false
        }
    }
}
