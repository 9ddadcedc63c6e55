import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The advanced settings sheet: the switch for the Move to Trash entries and
// the fully trusted apps. "Done", the default action, closes it.
SheetPage {
    id: root

    required property AppSettings settings
    required property WindowState windowState
    // For the fully trusted apps' section.
    required property KeyedListModel fullyTrustedApps
    required property AppTrust trust
    // For the fully-trusted app picker's candidates.
    required property Lists lists

    objectName: "advancedSettings"
    implicitWidth: 540
    implicitHeight: 600
    defaultButton: done
    holdsReturn: trusted.pickerOpen
    titleBar: header

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            id: header
            spacing: 0
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 14
                Layout.bottomMargin: 14

                PlainLabel {
                    text: "Advanced Settings"
                    font.pointSize: Theme.title3
                    font.weight: Theme.semibold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Layout.alignment: Qt.AlignVCenter
                }
                Item {
                    Layout.fillWidth: true
                }
                QmButton {
                    id: done
                    label: "Done"
                    buttonStyle: "prominent"
                    Layout.alignment: Qt.AlignVCenter
                    onClicked: root.dismissRequested()
                }
            }

            Divider {}
        }

        ScrollArea {
            id: scroll
            objectName: "advancedForm"
            Accessible.name: "Advanced Settings"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 18

                Item {
                    implicitHeight: 2
                }

                FormSection {
                    title: "Actions"
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20

                    FormToggle {
                        label: "Show “Move to Trash” in the right-click menu"
                        value: root.settings.advancedActionsEnabled
                        onEdited: (value) => root.settings.advancedActionsEnabled = value
                    }
                    FormCaption {
                        objectName: "advancedActionsCaption"
                        // Only a build that can reset permissions says so.
                        text: root.windowState.appStoreMode
                              ? "Off by default. Lets the right-click menu move an app or file to the Trash."
                              : "Off by default. Lets the right-click menu move an app or file to the Trash. Resetting a permission stays available regardless of this setting."
                    }
                }

                FullyTrustedSection {
                    id: trusted
                    form: scroll.flickable
                    apps: root.fullyTrustedApps
                    trust: root.trust
                    lists: root.lists
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                }

                Item {
                    implicitHeight: 6
                }
            }
        }
    }
}
