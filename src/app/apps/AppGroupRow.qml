import QtQuick
import QtQuick.Layouts
import Quillmere

// One app of the Apps or Trusted list: icon, name, the number of granted
// permissions, the green seal of a trusted app and the highest risk.
Rectangle {
    id: root

    // Roles of an app group list model row.
    required property string appKey
    required property string name
    required property bool nameIsIdentifier
    required property var path
    required property string grantedCountText
    required property int highestRiskBand
    required property bool isTrusted
    required property bool isMissing
    required property var firstGrantID
    // The Trusted list shows every row as trusted.
    property bool alwaysTrusted: false
    property bool selected: false

    signal clicked()
    signal controlClicked()
    signal menuRequested()

    objectName: "appRow-" + appKey
    implicitHeight: content.implicitHeight + 4 + 8
    color: selected ? Theme.selection : "transparent"
    radius: 5
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.selected: selected

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        AppIcon {
            path: root.path
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
        }
        // The name over the count, each at its own height: a plain item
        // places them as a column layout would, for less than one costs in
        // every row.
        Item {
            implicitWidth: Math.max(nameText.implicitWidth, countText.implicitWidth)
            implicitHeight: nameText.implicitHeight + 1 + countText.implicitHeight
            Layout.fillWidth: true
            AppNameLabel {
                id: nameText
                objectName: "appRowName"
                value: root.name
                isIdentifier: root.nameIsIdentifier
                width: parent.width
                height: implicitHeight
            }
            PlainLabel {
                id: countText
                objectName: "appRowCount"
                y: nameText.implicitHeight + 1
                width: parent.width
                text: root.grantedCountText
                font.pointSize: Theme.caption
                color: Theme.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        // Made only for a trusted app's row (most rows have no seal), then
        // kept, hidden, for a trust mark taken back and given again.
        Loader {
            property bool kept: false
            active: root.isTrusted || root.alwaysTrusted || kept
            visible: root.isTrusted || root.alwaysTrusted
            onLoaded: kept = true
            sourceComponent: Symbol {
                objectName: "trustSeal"
                name: "checkmark.seal.fill"
                color: Theme.green
                Accessible.role: Accessible.Graphic
                Accessible.name: "Trusted"
                Tip {
                    text: "Trusted with its current permissions"
                }
            }
        }
        RiskBadge {
            band: root.highestRiskBand
        }
    }

    // One handler for the three clicks a row answers: a plain click, a
    // Control-click and a right click (with any modifiers); a click with other
    // modifiers does nothing.
    TapHandler {
        id: tap
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onTapped: (eventPoint, button) => {
            if (button === Qt.RightButton)
                root.menuRequested()
            else if (tap.point.modifiers === Qt.NoModifier)
                root.clicked()
            else if (tap.point.modifiers === Qt.ControlModifier)
                root.controlClicked()
        }
    }
}
