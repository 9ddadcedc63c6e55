import QtQuick
import QtQuick.Layouts
import Quillmere

// One grant of a section list: icon, app and permission, risk and state.
// The badges never show the selection; the list's highlight does.
Rectangle {
    id: root

    required property AppModel appModel
    // The row's roles of the grant list model.
    required property var model
    readonly property string grantID: model.id
    readonly property bool selected: appModel.selectedGrantID === grantID

    // An app that went missing or came back: ask the disk again.
    readonly property bool missing: model.isMissing
    onMissingChanged: icon.recheck()

    signal chosen(string id)
    signal menuRequested(string id)

    objectName: "grantRow-" + grantID
    implicitHeight: content.implicitHeight + 4 + 8
    color: selected ? Theme.selection : "transparent"
    radius: 5
    Accessible.role: Accessible.ListItem
    Accessible.name: root.model.appName + ", " + root.model.permission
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
            id: icon
            path: root.model.appPath
            screenshotMode: root.appModel.screenshotMode
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            PlainLabel {
                text: root.model.appName
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            PlainLabel {
                text: root.model.permission
                font.pointSize: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        RiskBadge {
            band: root.model.riskBand
        }
        StateBadge {
            changeKind: root.model.changeKind
            status: root.model.journalStatus
            reviewDue: root.model.reviewDue
            isMissing: root.model.isMissing
        }
    }

    // A click chooses the row; a Control-click on the chosen row clears the
    // selection (reported as an empty id).
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        onTapped: root.chosen(root.grantID)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        onTapped: root.chosen(root.selected ? "" : root.grantID)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested(root.grantID)
    }
}
