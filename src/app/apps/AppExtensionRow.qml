import QtQuick
import QtQuick.Layouts
import Quillmere

// One extension of an app: its kind, its identifier and whether the system
// has it enabled. Display only.
RowLayout {
    id: root

    // Roles of an extension list model row.
    required property string typeLabel
    required property string extensionBundleID
    required property string symbol
    required property bool isEnabled

    readonly property color stateColor: isEnabled ? Theme.green : Theme.secondary

    objectName: "extensionRow-" + extensionBundleID
    spacing: 10
    Layout.topMargin: 2
    Layout.bottomMargin: 2

    Symbol {
        name: root.symbol
        color: Theme.secondary
        Layout.preferredWidth: 18
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        PlainLabel {
            text: root.typeLabel
            font.pointSize: Theme.subheadline
            font.weight: Theme.medium
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        ValueText {
            value: root.extensionBundleID
            font.pointSize: Theme.caption
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }
    Rectangle {
        objectName: "extensionState"
        implicitWidth: stateLabel.implicitWidth + 16
        implicitHeight: stateLabel.implicitHeight + 6
        radius: height / 2
        color: Theme.fill(root.stateColor, 0.16)
        Layout.leftMargin: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: stateLabel.text

        PlainLabel {
            id: stateLabel
            anchors.centerIn: parent
            text: root.isEnabled ? "Enabled" : "Disabled"
            color: root.stateColor
            font.pointSize: Theme.caption
            font.weight: Theme.medium
        }
    }
}
