import QtQuick
import QtQuick.Controls
import Quillmere

// The Extensions section: the groups beside the picked group's extensions.
SplitView {
    id: root

    required property Extensions extensions
    required property Links links
    required property RowMenus menus

    orientation: Qt.Horizontal

    ExtensionListPane {
        id: extensionList
        extensions: root.extensions
        focus: true
        SplitView.minimumWidth: 300
        SplitView.fillWidth: true
        Keys.onRightPressed: KeyboardFocus.enter(extensionDetail)
    }
    ExtensionDetailPane {
        id: extensionDetail
        extensions: root.extensions
        links: root.links
        menus: root.menus
        Keys.onLeftPressed: extensionList.forceActiveFocus(Qt.TabFocusReason)
        SplitView.minimumWidth: 360
        SplitView.preferredWidth: 440
    }
}
