import QtQuick
import QtQuick.Controls
import Quillmere

// The Permissions section: the permissions by risk band beside the detail of
// the chosen one. Right goes from the list into the detail, Left back.
SplitView {
    id: root

    required property AppModel appModel
    property bool appStoreMode: false

    orientation: Qt.Horizontal

    PermissionListPane {
        id: list
        appModel: root.appModel
        appStoreMode: root.appStoreMode
        focus: true
        SplitView.minimumWidth: 300
        SplitView.fillWidth: true
        Keys.onRightPressed: KeyboardFocus.enter(detail)
    }

    PermissionDetailPane {
        id: detail
        appModel: root.appModel
        Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }
}
