pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The fully trusted apps: one row per app with a button to remove it, and
// "Add an app…", which opens the picker below it.
FormSection {
    id: root

    // The fully trusted apps.
    required property KeyedListModel apps
    required property AppTrust trust
    // For the picker's candidates.
    required property ModelSource pickerSource
    property bool showPicker: false
    readonly property bool pickerOpen: popover.opened

    objectName: "fullyTrustedSection"
    title: "Fully trusted apps"

    FormCaption {
        text: "Fully-trusted apps are always trusted — never auto-untrusted and never notified about, even when they gain new permissions. This is the only place to add or remove them."
    }

    Repeater {
        model: root.apps

        delegate: RowLayout {
            id: row

            required property string key
            required property string name
            required property var path
            required property bool nameIsIdentifier

            objectName: "fullyTrustedRow"
            spacing: 8
            Layout.fillWidth: true

            AppIcon {
                path: row.path
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                AppNameText {
                    objectName: "fullyTrustedName"
                    value: row.name
                    isIdentifier: row.nameIsIdentifier
                    Layout.fillWidth: true
                }
                ValueText {
                    objectName: "fullyTrustedKey"
                    value: row.key
                    selectable: false
                    color: Theme.secondary
                    font.pointSize: Theme.caption2
                    Layout.fillWidth: true
                }
            }
            QmButton {
                label: "Remove"
                controlSize: "small"
                Accessible.name: "Remove " + row.name
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.trust.removeFullyTrust(row.key)
            }
        }
    }

    QmButton {
        id: add
        objectName: "addFullyTrustedApp"
        label: "Add an app…"
        Layout.alignment: Qt.AlignLeft
        onClicked: root.showPicker = true

        Popover {
            id: popover
            objectName: "fullyTrustPopover"
            target: add
            arrowEdge: "top"
            padding: 0
            shown: root.showPicker
            onDismissed: root.showPicker = false

            // A new picker, with an empty search, each time it opens.
            contentItem: BoundLoader {
                active: popover.visible
                focus: true
                sourceComponent: FullyTrustAppPicker {
                    focus: true
                    pickerSource: root.pickerSource
                    trust: root.trust
                }
            }
        }
    }
}
