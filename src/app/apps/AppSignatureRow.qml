import QtQuick
import QtQuick.Layouts
import Quillmere

// Who signed the app at `path`, in a tinted box. Shown for a bundle that
// exists; it asks the model to check the signature and waits for the verdict,
// or says that the check failed (Refresh asks again).
Rectangle {
    id: root

    required property AppModel appModel
    required property string path

    readonly property bool known: lookup.known
    readonly property bool failed: lookup.failed
    readonly property string title: lookup.title
    readonly property string subtitle: lookup.subtitle
    readonly property color tone: Theme.tone(lookup.tone)
    // A warning tints the whole box.
    readonly property bool warns: lookup.tone === "orange" || lookup.tone === "red"

    objectName: "signatureRow"
    implicitHeight: content.implicitHeight + 20
    implicitWidth: content.implicitWidth + 20
    radius: 8
    color: warns ? Theme.fill(tone, 0.1) : Theme.fill(Theme.secondary, 0.06)
    Accessible.role: Accessible.StaticText
    Accessible.name: subtitle !== "" ? title + ". " + subtitle : title

    SignatureLookup {
        id: lookup
        model: root.appModel
        path: root.path
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Symbol {
            objectName: "signatureSymbol"
            name: lookup.symbol
            color: root.tone
            Layout.preferredWidth: 18
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            ValueText {
                objectName: "signatureTitle"
                value: root.title
                selectable: false
                color: root.tone
                font.pointSize: Theme.subheadline
                font.weight: Theme.medium
                Layout.fillWidth: true
            }
            PlainLabel {
                objectName: "signatureSubtitle"
                visible: root.subtitle !== ""
                text: root.subtitle
                color: Theme.secondary
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Spinner {
            indicatorName: "signatureProgress"
            running: !root.known && !root.failed
            size: 16
            Layout.leftMargin: 8
        }
    }
}
