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
    required property int riskBand
    required property bool isAutomatic

    objectName: "permissionLinkRow-" + grantID
    verticalPadding: 6
    spacing: 10
    // The button goes below before the symbol and badge leave the name less
    // than a short word's room: they are never squeezed, so beside them the
    // button would run past the row.
    readonly property real fixedWidth: permissionSymbol.Layout.preferredWidth + badge.implicitWidth + 3 * spacing
    readonly property real nameRoom: Math.min(name.implicitWidth, 120)
    leadingRoom: fixedWidth + nameRoom
    // The symbol, badge and name never ask for less than that.
    leadingNeed: leadingRoom
    Accessible.name: permission

    Symbol {
        id: permissionSymbol
        objectName: "permissionSymbol"
        name: Symbols.permissionIconName(root.service)
        color: root.denied ? Theme.secondary : Theme.primary
        Layout.preferredWidth: 22
    }
    RiskBadge {
        id: badge
        band: root.riskBand
    }
    // The name with the "Automatic" mark beside it, or under it where beside
    // it the name would have less than a short word's room.
    GridLayout {
        id: names
        readonly property bool markBelow: root.isAutomatic
            && root.leadingWidth - root.fixedWidth - automatic.implicitWidth - columnSpacing < root.nameRoom
        columnSpacing: root.spacing
        rowSpacing: 3
        Layout.fillWidth: true

        // Wraps rather than being cut when the pane is narrow.
        PlainLabel {
            id: name
            objectName: "permissionName"
            text: root.permission
            color: root.denied ? Theme.secondary : Theme.primary
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.row: 0
            Layout.column: 0
            Layout.fillWidth: true
            // Its wrapped height, which the grid would otherwise hold at one line.
            Layout.fillHeight: true
            Layout.minimumWidth: Math.min(implicitWidth, 60)
            // Whole pixels: a layout rounds the width down, which would cut the name.
            Layout.maximumWidth: Math.ceil(implicitWidth)
        }
        // Made only for a grant the system made by itself: most rows have none.
        BoundLoader {
            id: automatic
            active: root.isAutomatic
            visible: active
            Layout.row: names.markBelow ? 1 : 0
            Layout.column: names.markBelow ? 0 : 1
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            sourceComponent: Rectangle {
                objectName: "automaticMark"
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
        }
    }
    Item {
        Layout.fillWidth: true
    }
}
