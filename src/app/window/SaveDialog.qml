import QtQuick
import QtQuick.Dialogs
import Quillmere

// The file dialog that answers the model's save-panel requests (Export).
FileDialog {
    id: dialog

    required property QtObject panel
    property url folder

    objectName: "saveDialog"
    fileMode: FileDialog.SaveFile

    Connections {
        target: dialog.panel
        function onRequested(title, message, fileName, nameFilters) {
            dialog.title = title
            dialog.nameFilters = nameFilters
            dialog.currentFolder = dialog.folder
            dialog.selectedFile = dialog.folder + "/" + encodeURIComponent(fileName)
            dialog.open()
        }
    }

    onAccepted: panel.accept(selectedFile)
    onRejected: panel.cancel()
}
