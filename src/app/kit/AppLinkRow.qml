import QtQuick
import QtQuick.Layouts
import Quillmere

// One app that holds a permission: icon, name with its "Trusted" and "Not
// installed" tags, and identifier. A click leads to the app (the caller's
// navigate handler).
LinkRow {
    id: root

    // Roles of a grant list model row.
    required property string appName
    required property bool appNameIsIdentifier
    required property string appIdentifier
    required property var appPath
    required property bool isTrusted

    objectName: "appLinkRow-" + grantID
    verticalPadding: 4
    spacing: 8
    Accessible.name: appName

    AppIcon {
        path: root.appPath
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            AppNameText {
                objectName: "appLinkName"
                value: root.appName
                isIdentifier: root.appNameIsIdentifier
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
            }
            RowTag {
                objectName: "trustedTag"
                visible: root.isTrusted
                text: "Trusted"
                icon: "checkmark.seal.fill"
                tint: Theme.green
            }
            RowTag {
                objectName: "notInstalledTag"
                visible: root.isMissing
                text: "Not installed"
                icon: "questionmark.app"
                tint: Theme.secondary
            }
            Item {
                Layout.fillWidth: true
            }
        }
        ValueText {
            objectName: "appLinkIdentifier"
            value: root.appIdentifier
            selectable: false
            font.pointSize: Theme.caption
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }
}
