import QtQuick
import QtQuick.Layouts
import Quillmere

// A row that leads to another pane. A click anywhere on it, or Return or
// Space while it has focus, asks to navigate; its one action button runs only
// its own action; a chevron ends it. The button is the one the model names
// (`linkAction`): "Enable in Settings" for a refused grant, the destructive
// "Disable" where the model offers it, and otherwise "Remove in Settings";
// "Disable" asks for a confirmed reset, the others for the grant's Settings pane. The button stands beside the row's content
// while that keeps at least `leadingRoom` (or all it needs); in a narrower row
// it goes below, so that nothing is cut or runs past the row.
Rectangle {
    id: root

    // Roles of a grant list model row.
    required property string grantID
    required property string service
    required property bool isMissing
    required property int linkAction
    // Shown as refused or turned off.
    readonly property bool denied: linkAction === LinkActions.LinkAction.enableInSettings
    property real verticalPadding: 6
    property real spacing: 10
    property real leadingRoom: 200
    default property alias content: leading.data
    // The width the row's own content is given.
    readonly property real leadingWidth: leading.width

    // What the content must keep beside the button: all it asks for, up to
    // `leadingRoom`. A row that knows it without asking its layout says so:
    // the layout's implicit width, read while a row kept for other content
    // is laid out again, can be a step behind, and the button would go
    // below and back within one layout.
    property real leadingNeed: Math.min(leading.implicitWidth, leadingRoom)
    readonly property bool stacked: width - row.anchors.leftMargin - row.anchors.rightMargin - action.implicitWidth
                                    - chevron.implicitWidth - 2 * spacing < leadingNeed

    signal navigate()
    // The action button: a confirmed reset of the grant, or its Settings pane.
    signal disableRequested()
    signal settingsRequested()
    // `at` is the row when the keyboard asks, so the menu opens under it.
    signal menuRequested(Item at)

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
    Keys.onPressed: (event) => {
        if (ListKeys.isMenu(event)) {
            root.menuRequested(root)
            event.accepted = true
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.navigate()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested(null)
    }

    GridLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        columnSpacing: root.spacing
        rowSpacing: 6

        RowLayout {
            id: leading
            spacing: root.spacing
            Layout.row: 0
            Layout.column: 0
            Layout.fillWidth: true
        }

        QmButton {
            id: action
            objectName: "linkRowAction"
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 0 : 1
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            readonly property bool disables: root.linkAction === LinkActions.LinkAction.disable
            label: root.linkAction === LinkActions.LinkAction.enableInSettings ? "Enable in Settings"
                 : root.linkAction === LinkActions.LinkAction.removeInSettings ? "Remove in Settings" : "Disable"
            symbol: action.disables ? "minus.circle" : "arrow.up.forward.app"
            destructive: action.disables
            buttonStyle: "bordered"
            controlSize: "large"
            onClicked: action.disables ? root.disableRequested() : root.settingsRequested()
            onSecondaryClicked: root.menuRequested(null)
        }

        Symbol {
            id: chevron
            objectName: "linkRowChevron"
            name: "chevron.right"
            size: Theme.caption
            color: Theme.tertiary
            Layout.row: 0
            Layout.column: root.stacked ? 1 : 2
        }
    }
}
