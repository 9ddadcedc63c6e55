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
    readonly property string trust: lookup.trust
    readonly property string signerName: typeof lookup.signer === "string" ? lookup.signer : ""

    readonly property string icon: {
        if (failed)
            return "exclamationmark.triangle"
        if (!known)
            return "hourglass"
        switch (trust) {
        case "apple":
        case "developerID":
        case "appStore":
            return "checkmark.seal.fill"
        case "otherSigned":
            return "seal"
        case "unsigned":
            return "exclamationmark.triangle.fill"
        default:
            return "xmark.seal.fill"
        }
    }
    readonly property color tone: !known ? Theme.secondary
                                : trust === "developerID" ? Theme.green
                                : trust === "unsigned" ? Theme.orange
                                : trust === "invalid" ? Theme.red
                                : Theme.secondary
    readonly property string title: {
        if (failed)
            return "Could not check the signature"
        if (!known)
            return "Checking developer…"
        switch (trust) {
        case "apple":
            return "Apple"
        case "developerID":
            return signerName !== "" ? signerName : "Identified developer"
        case "appStore":
            return "Mac App Store"
        case "otherSigned":
            return signerName !== "" ? signerName : "Signed"
        case "unsigned":
            return "Unsigned"
        default:
            return "Invalid signature"
        }
    }
    readonly property string subtitle: {
        if (failed)
            return "Refresh to check it again"
        if (!known)
            return ""
        switch (trust) {
        case "apple":
            return "Apple system software"
        case "developerID":
            return "Identified developer (Developer ID)"
        case "appStore":
            return "Distributed through the Mac App Store"
        case "otherSigned":
            return "Signed, but not a recognized distribution certificate"
        case "unsigned":
            return "The developer can't be verified — be cautious granting it powerful access"
        default:
            return "The code signature failed verification — this app may have been tampered with"
        }
    }

    objectName: "signatureRow"
    implicitHeight: content.implicitHeight + 20
    implicitWidth: content.implicitWidth + 20
    radius: 8
    color: known && trust === "unsigned" ? Theme.fill(Theme.orange, 0.1)
         : known && trust === "invalid" ? Theme.fill(Theme.red, 0.1)
         : Theme.fill(Theme.secondary, 0.06)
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
            name: root.icon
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
