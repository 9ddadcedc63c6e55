import QtQuick
import QtQuick.Layouts
import Quillmere

// One app the fully trusted apps picker offers: its icon and name, and the
// sign that a click adds it. Marked while it is the keyboard's row.
Rectangle {
    id: row

    // Roles of a fully trustable app list model row.
    required property string key
    required property string name
    required property var path
    required property bool nameIsIdentifier
    readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

    signal chosen(string key)

    objectName: "fullyTrustCandidate"
    implicitHeight: content.implicitHeight + 10
    color: current ? Theme.fill(Theme.accent, 0.16) : hover.hovered ? Theme.fill(Theme.primary, 0.05) : "transparent"
    border.color: current ? Theme.accent : "transparent"
    border.width: current ? 1 : 0

    Accessible.role: Accessible.Button
    Accessible.name: "Fully trust " + row.name
    Accessible.onPressAction: row.chosen(row.key)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 8

        AppIcon {
            path: row.path
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignVCenter
        }
        AppNameText {
            objectName: "fullyTrustCandidateName"
            value: row.name
            isIdentifier: row.nameIsIdentifier
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Symbol {
            name: "plus.circle.fill"
            color: Theme.green
            Layout.alignment: Qt.AlignVCenter
        }
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: row.chosen(row.key)
    }
}
