import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The Trusted section: the apps the user trusts with their current
// permissions, beside the detail of the selected one; the search text and the
// Apps filters do not apply. Only a message while there are none. Right
// goes from the list into the detail, Left back.
FocusScope {
    id: root

    // The trusted apps, and the model's detail of the selected one.
    required property KeyedListModel apps
    required property AppGroupDetail detail
    required property Selection selection
    required property AppTrust trust
    required property ConfirmedActions actions
    required property Links links
    // The right-click menus of the list and the detail.
    required property RowMenus menus
    required property SignatureLookup signature
    property bool extensionsEnabled: true


    // Made only while there is no trusted app.
    BoundLoader {
        active: root.apps.count === 0
        visible: active
        anchors.fill: parent
        anchors.margins: 24
        sourceComponent: EmptySelection {
            objectName: "trustedEmpty"
            text: "No trusted apps yet.\nMark an app Trusted from the Apps view or its right-click menu."
        }
    }

    SplitView {
        objectName: "trustedSplit"
        visible: root.apps.count > 0
        anchors.fill: parent
        orientation: Qt.Horizontal

        ColumnLayout {
            spacing: 0
            clip: true
            SplitView.minimumWidth: 300
            SplitView.fillWidth: true

            RowLayout {
                objectName: "trustedHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 8
                Layout.bottomMargin: 8

                PlainLabel {
                    text: "Apps you trust with their current permissions"
                    font.pointSize: Theme.caption
                    color: Theme.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "trustedCount"
                    text: String(root.apps.count)
                    font.pointSize: Theme.caption
                    color: Theme.secondary
                }
            }
            Divider {}
            AppGroupList {
                id: list
                objectName: "trustedList"
                model: root.apps
                storedKey: root.selection.selectedTrustedAppKey
                detailKey: root.detail.appKey
                alwaysTrusted: true
                focus: true
                Layout.fillWidth: true
                Layout.fillHeight: true
                onPicked: (key) => root.selection.selectedTrustedAppKey = key
                onMenuRequested: (grantID, at) => appMenu.openFor(grantID, at)
                Keys.onRightPressed: KeyboardFocus.enter(detail)
            }
        }

        AppDetailPane {
            id: detail
            selection: root.selection
            trust: root.trust
            actions: root.actions
            links: root.links
            menus: root.menus
            signature: root.signature
            Keys.onLeftPressed: list.forceActiveFocus(Qt.TabFocusReason)
            detail: root.detail
            extensionsEnabled: root.extensionsEnabled
            SplitView.minimumWidth: 360
            SplitView.preferredWidth: 440
        }
    }

    EntryMenu {
        id: appMenu
        objectName: "trustedContextMenu"
        menus: root.menus

        function openFor(grantID, at) {
            openAppMenu(typeof grantID === "string" ? grantID : "", at)
        }
    }
}
