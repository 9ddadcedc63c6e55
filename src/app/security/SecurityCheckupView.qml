pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The App Security section: who signed each installed app. A header that
// explains the check and sums it up, the pane's own search, and the apps in
// three sections. The installed apps are scanned (off the GUI thread, by the
// model) the first time the pane comes on screen.
// The list of the apps is made with the pane when they are known by then.
// When they arrive later, after the scan, it is made over the next frames
// instead of in one go, so that the window keeps answering; until it is
// whole the pane goes on showing the scan (`preparing`), so no half-made list
// or summary without its list is ever seen.
FocusScope {
    id: root

    required property SecurityCheckup checkup
    // Whether the installed apps are being scanned.
    required property Scanning scanning
    required property Selection selection
    required property AppTrust trust
    // The apps' right-click menus.
    required property RowMenus menus
    readonly property bool scanningApps: scanning.isScanningApps
    readonly property int total: checkup.total
    // The pane is made; from then on a list is made as the apps arrive.
    property bool opened: false
    // The apps have arrived since the pane was made and their list is being made.
    readonly property bool preparing: opened && total > 0 && listSlot.list === null

    objectName: "pane-securityCheckup"

    // The search starts empty each time the section is shown.
    Component.onCompleted: {
        checkup.query = ""
        listSlot.make(false)
        opened = true
        scanning.scanInstalledApps(false)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header's column gets its width from the pane itself, so its
        // wrapped texts know their height before the pane is laid out.
        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24

            ColumnLayout {
                id: header
                objectName: "securityHeader"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                spacing: 6

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    PlainLabel {
                        text: "App Security"
                        font.pointSize: Theme.title3
                        font.weight: Theme.semibold
                        Accessible.role: Accessible.Heading
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Spinner {
                        indicatorName: "securityScanIndicator"
                        running: root.scanningApps || root.preparing
                        size: 16
                        padding: 0
                    }
                }
                PlainLabel {
                    text: "Checks who signed each installed app. Software from unidentified developers is one of the most common malware signals. (This is an identity check, not an Apple malware scan.)"
                    font.pointSize: Theme.subheadline
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    text: "Apps macOS can't identify — unsigned, tampered, or signed by an unknown certificate — are flagged for a closer look."
                    font.pointSize: Theme.subheadline
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle {
                    id: capsule
                    readonly property color tone: root.checkup.summaryWarns ? Theme.orange : Theme.green
                    objectName: "securitySummary"
                    visible: root.total > 0 && !root.preparing
                    implicitWidth: summaryLabel.implicitWidth + 20
                    implicitHeight: summaryLabel.implicitHeight + 10
                    radius: height / 2
                    color: Theme.fill(tone, 0.12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.checkup.summary
                    Layout.maximumWidth: parent.width
                    SymbolLabel {
                        id: summaryLabel
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        anchors.topMargin: 5
                        anchors.bottomMargin: 5
                        symbol: root.checkup.summaryWarns ? "exclamationmark.shield.fill" : "checkmark.shield.fill"
                        text: root.checkup.summary
                        pointSize: Theme.subheadline
                        weight: Theme.medium
                        color: capsule.tone
                        elide: Text.ElideRight
                    }
                }
                SearchField {
                    objectName: "securitySearch"
                    visible: root.total > 0 && !root.preparing
                    placeholder: "Search apps or developers"
                    text: root.checkup.query
                    onEdited: (text) => root.checkup.query = text
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Keys.onDownPressed: if (listSlot.list) listSlot.list.forceActiveFocus()
                }
            }
        }

        Divider {}

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "securityScanning"
                visible: (root.total === 0 && root.scanningApps) || root.preparing
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Spinner {
                    running: parent.visible
                    Layout.alignment: Qt.AlignHCenter
                }
                PlainLabel {
                    text: "Checking installed apps…"
                    color: Theme.secondary
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            EmptySelection {
                visible: root.total === 0 && !root.scanningApps
                anchors.fill: parent
                anchors.margins: 24
                text: "No apps found to check."
            }

            // Holds the list, once made: with the pane when it opens with
            // apps to list, else incubated when they first arrive. Hidden
            // until the list is whole: an incubated list is in the scene, at
            // its own visibility, from before its bindings have run (its
            // `visible` among them) until it is ready, and frames are drawn
            // between the steps of its making.
            Item {
                id: listSlot

                property SecurityAppList list: null
                property bool asked: false

                visible: list !== null
                anchors.fill: parent

                function make(asynchronous) {
                    if (asked || root.total === 0)
                        return
                    asked = true
                    if (!asynchronous) {
                        list = listComponent.createObject(listSlot) as SecurityAppList
                        return
                    }
                    const incubator = listComponent.incubateObject(listSlot, {}, Qt.Asynchronous)
                    if (incubator.status === Component.Ready) {
                        list = incubator.object as SecurityAppList
                        return
                    }
                    incubator.onStatusChanged = (status) => {
                        if (status === Component.Ready)
                            listSlot.list = incubator.object as SecurityAppList
                    }
                }

                Connections {
                    target: root
                    function onTotalChanged() {
                        if (root.opened)
                            listSlot.make(true)
                    }
                }
            }

            Component {
                id: listComponent
                SecurityAppList {
                    // Hidden while it is incubated: no frame shows part of it.
                    visible: root.total > 0 && !root.preparing
                    // Sized from the start, so that the rows on screen are
                    // made while it is incubated rather than once it is shown.
                    width: listSlot.width
                    height: listSlot.height
                    checkup: root.checkup
                    selection: root.selection
                    trust: root.trust
                    menus: root.menus
                    focus: true
                }
            }
        }
    }
}
