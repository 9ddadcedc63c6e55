import QtQuick
import QtQuick.Layouts
import Quillmere

// A row that leads to another pane. A click anywhere on it, or Return or
// Space while it has focus, asks to navigate; its one action button runs only
// its own action; a chevron ends it. The button is "Enable in Settings" for a
// refused grant, "Remove in Settings" when the app is gone or the model cannot
// reset the grant, and otherwise the destructive "Disable", which only asks
// the model for a confirmed reset.
Rectangle {
    id: root

    required property AppModel appModel
    // Roles of a grant list model row.
    required property string grantID
    required property string service
    required property bool isMissing
    required property bool canReset
    // Shown as refused or turned off; the caller decides.
    property bool denied: false
    property real verticalPadding: 6
    property real spacing: 10
    default property alias content: leading.data

    readonly property string buttonKind: denied ? "enable" : (isMissing || !canReset) ? "remove" : "disable"

    signal navigate()
    signal menuRequested()

    implicitHeight: row.implicitHeight + 2 * verticalPadding
    implicitWidth: row.implicitWidth
    color: hover.hovered ? Theme.fill(Theme.primary, 0.04) : "transparent"
    radius: 5
    border.width: activeFocus ? 2 : 0
    border.color: Theme.accent
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.onPressAction: root.navigate()

    Keys.onReturnPressed: root.navigate()
    Keys.onEnterPressed: root.navigate()
    Keys.onSpacePressed: root.navigate()
    Keys.onMenuPressed: root.menuRequested()

    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.navigate()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: root.spacing

        RowLayout {
            id: leading
            spacing: root.spacing
            Layout.fillWidth: true
        }

        QmButton {
            objectName: "linkRowAction"
            label: root.buttonKind === "enable" ? "Enable in Settings"
                 : root.buttonKind === "remove" ? "Remove in Settings" : "Disable"
            symbol: root.buttonKind === "disable" ? "minus.circle" : "arrow.up.forward.app"
            destructive: root.buttonKind === "disable"
            buttonStyle: "bordered"
            controlSize: "large"
            onClicked: {
                if (root.buttonKind === "disable")
                    root.appModel.requestResetPermission(root.grantID)
                else
                    root.appModel.openPermissionSettings(root.service)
            }
        }

        Symbol {
            name: "chevron.right"
            size: Theme.caption
            color: Theme.tertiary
        }
    }
}
