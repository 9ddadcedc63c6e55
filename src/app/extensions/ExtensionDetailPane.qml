pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The detail column of the Extensions section: the shown group's header, the
// way to System Settings, and its members, built as they scroll into view.
// Changes nothing: turning an extension on or off is left to System Settings.
Item {
    id: root

    required property AppModel appModel
    readonly property ExtensionGroupDetail detail: appModel.extensionDetail

    objectName: "extensionDetailPane"
    implicitWidth: 440

    EmptySelection {
        visible: !root.detail.hasGroup
        anchors.fill: parent
        anchors.margins: 24
        text: "Select an extension"
    }

    ListView {
        id: members
        objectName: "extensionMembers"
        visible: root.detail.hasGroup
        anchors.fill: parent
        clip: true
        model: root.detail.members
        spacing: 16
        topMargin: 18
        bottomMargin: 18
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        readonly property real columnWidth: width - 36

        // Qt 6.4's ListView cannot build a bound header: it is a BoundLoader (a
        // file of its own, so not bound) given its content below.
        header: Qt.createComponent("../kit/BoundLoader.qml", Component.PreferSynchronous, members)

        delegate: ExtensionRow {
            x: 18
            width: members.columnWidth
            byApp: root.detail.byApp
            screenshotMode: root.appModel.screenshotMode
            onMenuRequested: (id, at) => extensionMenu.openExtensionMenu(id, at)
        }
    }

    Binding {
        target: members.headerItem
        property: "sourceComponent"
        value: groupHeader
    }
    Binding {
        target: members.headerItem
        property: "x"
        value: 18
    }
    Binding {
        target: members.headerItem
        property: "width"
        value: members.columnWidth
    }

    Component {
        id: groupHeader
    ColumnLayout {
        spacing: 16

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.topMargin: 0

            AppIcon {
                visible: typeof root.detail.iconPath === "string"
                path: root.detail.iconPath
                screenshotMode: root.appModel.screenshotMode
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignTop
            }
            Symbol {
                visible: typeof root.detail.iconPath !== "string" && typeof root.detail.symbol === "string"
                name: typeof root.detail.symbol === "string" ? root.detail.symbol : ""
                size: Theme.title2
                color: Theme.accent
                Layout.preferredWidth: 30
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                PlainLabel {
                    objectName: "extensionGroupTitle"
                    text: root.detail.title
                    font.pointSize: Theme.title3
                    font.weight: Theme.semibold
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "extensionGroupSubtitle"
                    visible: root.detail.subtitle !== ""
                    text: root.detail.subtitle
                    font.pointSize: Theme.callout
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        QmButton {
            objectName: "manageExtensions"
            label: "Manage in Login Items & Extensions"
            symbol: "arrow.up.forward.app"
            buttonStyle: "bordered"
            wrapLabel: true
            onClicked: root.appModel.openLoginItemsExtensions()
            Layout.fillWidth: true
            // Whole pixels: a layout rounds the width down, which would wrap the label.
            Layout.maximumWidth: Math.min(members.columnWidth, Math.ceil(implicitWidth))
        }

        Divider {}

        SectionLabel {
            objectName: "extensionCountHeading"
            text: root.detail.countHeading
            Layout.bottomMargin: 0
        }
        // The column's spacing before the first member.
        Item {
            Layout.preferredHeight: 0
        }
    }
    }

    EntryMenu {
        id: extensionMenu
        objectName: "extensionContextMenu"
        appModel: root.appModel
    }
}
