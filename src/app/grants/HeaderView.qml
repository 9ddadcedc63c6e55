import QtQuick
import QtQuick.Layouts
import Quillmere

// The top of the detail pane: icon, app name and identifier, risk.
RowLayout {
    id: root

    required property SelectedGrantDetail grant

    spacing: 12

    AppIcon {
        path: root.grant.appPath
        Layout.preferredWidth: 44
        Layout.preferredHeight: 44
    }
    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        AppNameText {
            objectName: "detailAppName"
            value: root.grant.appName
            isIdentifier: root.grant.appNameIsIdentifier
            selectable: true
            font.pointSize: Theme.title3
            font.weight: Theme.semibold
            Layout.fillWidth: true
        }
        PlainLabel {
            objectName: "detailAppIdentifier"
            text: root.grant.appIdentifier
            font.pointSize: Theme.caption
            color: Theme.secondary
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Layout.fillWidth: true
        }
    }
    RiskBadge {
        band: root.grant.riskBand
    }
}
