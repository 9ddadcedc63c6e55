import QtQuick
import QtQuick.Controls
import Quillmere

// The Permissions section: the permissions by risk band beside the detail of
// the chosen one.
SplitView {
    id: root

    required property AppModel appModel
    property bool appStoreMode: false

    orientation: Qt.Horizontal

    PermissionListPane {
        appModel: root.appModel
        appStoreMode: root.appStoreMode
        focus: true
        SplitView.minimumWidth: 300
        SplitView.fillWidth: true
    }

    PermissionDetailPane {
        appModel: root.appModel
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }
}
