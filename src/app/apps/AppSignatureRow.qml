import QtQuick
import QtQuick.Layouts
import Quillmere

// Who signed an app, in a tinted box: the verdict of the holder's lookup,
// or that it is awaited, or that the check failed (Refresh asks again).
Rectangle {
    id: root

    required property SignatureLookup signature

    readonly property bool known: signature.known
    readonly property bool failed: signature.failed
    readonly property string title: signature.title
    readonly property string subtitle: signature.subtitle
    readonly property color tone: Theme.tone(signature.tone)
    // A warning tints the whole box.
    readonly property bool warns: signature.warns

    objectName: "signatureRow"
    implicitHeight: content.implicitHeight + 20
    implicitWidth: content.implicitWidth + 20
    radius: 8
    color: warns ? Theme.fill(tone, 0.1) : Theme.fill(Theme.secondary, 0.06)
    Accessible.role: Accessible.StaticText
    Accessible.name: subtitle !== "" ? title + ". " + subtitle : title

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Symbol {
            objectName: "signatureSymbol"
            name: root.signature.symbol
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
