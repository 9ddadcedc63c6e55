import QtQuick
import QtQuick.Layouts
import Quillmere

// One permission an app holds or was refused: its symbol, risk, name and an
// "Automatic" mark for grants the system made by itself. A click leads to the
// permission (the caller's navigate handler).
LinkRow {
    id: root

    // Roles of a grant list model row.
    required property string permission
    required property string riskBand
    required property bool isAutomatic

    objectName: "permissionLinkRow-" + grantID
    verticalPadding: 6
    spacing: 10
    Accessible.name: permission

    Symbol {
        objectName: "permissionSymbol"
        name: Symbols.permissionIconName(root.service)
        color: root.denied ? Theme.secondary : Theme.primary
        Layout.preferredWidth: 22
    }
    RiskBadge {
        band: root.riskBand
    }
    // Wraps rather than being cut when the pane is narrow.
    PlainLabel {
        objectName: "permissionName"
        text: root.permission
        color: root.denied ? Theme.secondary : Theme.primary
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.minimumWidth: Math.min(implicitWidth, 60)
        // Whole pixels: a layout rounds the width down, which would cut the name.
        Layout.maximumWidth: Math.ceil(implicitWidth)
    }
    Rectangle {
        id: automatic
        objectName: "automaticMark"
        visible: root.isAutomatic
        implicitWidth: automaticLabel.implicitWidth + 12
        implicitHeight: automaticLabel.implicitHeight + 4
        radius: height / 2
        color: Theme.fill(Theme.secondary, 0.15)
        Accessible.role: Accessible.StaticText
        Accessible.name: automaticLabel.text
        Accessible.description: automaticTip.text

        PlainLabel {
            id: automaticLabel
            anchors.centerIn: parent
            text: "Automatic"
            color: Theme.secondary
            font.pointSize: Theme.caption2
            font.weight: Theme.semibold
        }
        Tip {
            id: automaticTip
            text: "Granted automatically via the app's entitlements or system policy — not something you chose in Settings."
        }
    }
    Item {
        Layout.fillWidth: true
    }
}
