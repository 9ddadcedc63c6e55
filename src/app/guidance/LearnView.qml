pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// The Learn section: plain-language background on the high-risk permissions,
// code signing and managing access. Every topic starts collapsed each time
// the pane is shown.
FocusScope {
    id: root

    // Whether this build can reset a permission changes one topic's advice.
    property bool appStoreMode: false

    objectName: "pane-learn"

    readonly property var learnPermissions: [
        { icon: "accessibility", title: "Accessibility",
          body: "Lets an app observe and control your Mac's interface: read what's on screen, move the pointer, and type for you. Legitimate for automation, window managers, and assistive tools; abused by keyloggers and remote-control malware. One of the most powerful permissions." },
        { icon: "externaldrive", title: "Full Disk Access",
          body: "Lets an app read every file on your Mac, including other apps' data, Mail, Messages, and Time Machine backups. Grant it only to tools you trust completely, like backup or security software." },
        { icon: "rectangle.on.rectangle", title: "Screen Recording",
          body: "Lets an app capture everything shown on your screen. Expected in screenshot, screen-recording, and conferencing apps; a privacy risk in anything that shouldn't need to see your screen." },
        { icon: "keyboard", title: "Input Monitoring",
          body: "Lets an app read your keystrokes system-wide, even while you're using other apps. That's the definition of a keylogger. Legitimate for text-expansion and key-remapping tools; alarming anywhere else." },
        { icon: "hammer", title: "Developer Tools",
          body: "Exempts an app from some security checks and lets it run or attach to other software. Expected for developer tooling like terminals and debuggers." },
        { icon: "app.badge", title: "App Management",
          body: "Lets an app update, modify, or delete other apps on your Mac. Expected for updaters and installers; risky in anything else." }
    ]

    readonly property var learnTrust: [
        { icon: "checkmark.shield", title: "“Identified” — what it means",
          body: "macOS can name who signed the app — Apple, a Developer-ID developer (an enrolled developer whose identity Apple confirmed), or the Mac App Store — and the app hasn't been changed since. It means the origin is known and the app is intact. It does NOT mean Apple scanned it for malware, or that the developer is trustworthy — only that they can be identified." },
        { icon: "exclamationmark.triangle", title: "“Needs a look” — unsigned or unknown",
          body: "The app has no signature, a broken one, or one from a certificate macOS doesn't recognize, so its developer can't be identified. That's a common malware signal. It isn't proof something is wrong (some legitimate open-source tools are unsigned), but it's worth knowing exactly what an app is before you give it powerful access." },
        { icon: "seal", title: "Signing vs. notarization",
          body: "Code signing proves WHO shipped an app and that it's intact. Notarization is a separate step where Apple SCANS the app for known malware and issues a ticket. An app can be signed but not notarized. Apple's notarization-checking API isn't available to App Store apps, so Quillmere checks the signature (identity), not notarization. macOS itself checks both the first time you open an app (Gatekeeper)." }
    ]

    // A build that can reset a permission says it does so only when asked.
    readonly property var learnManaging: [
        { icon: "gearshape", title: "Reviewing and removing access",
          body: root.appStoreMode
                ? "Quillmere is read-only and never changes a setting. To turn off a permission, open System Settings › Privacy & Security, choose the permission, and switch the app off. To remove an app entirely, quit it and drag it from Applications to the Trash."
                : "Quillmere never changes a setting by itself: its Disable button resets a permission only after you confirm. To turn off a permission, open System Settings › Privacy & Security, choose the permission, and switch the app off. To remove an app entirely, quit it and drag it from Applications to the Trash." },
        { icon: "lock.shield", title: "A quick habit",
          body: "Every so often, glance at App Security and your high-risk permissions: do you recognize every app that can control your Mac, record your screen, or read your files? If one you don't recognize shows up, especially unsigned, that's your cue to look closer." }
    ]

    readonly property var sections: [
        { title: "High-risk permissions", topics: root.learnPermissions },
        { title: "Trust & code signing", topics: root.learnTrust },
        { title: "Managing access", topics: root.learnManaging }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12

            PlainLabel {
                text: "Learn"
                font.pointSize: Theme.title3
                font.weight: Theme.semibold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainLabel {
                text: "Plain-English background on what Quillmere shows you — the permissions that matter and what an app's signature does and doesn't tell you."
                color: Theme.secondary
                font.pointSize: Theme.subheadline
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Divider {}

        ScrollArea {
            id: scroll
            objectName: "learnTopics"
            Accessible.name: "Learn topics"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 14

                Item {
                    implicitHeight: 2
                }

                Repeater {
                    model: root.sections

                    delegate: ColumnLayout {
                        id: section

                        required property var modelData

                        spacing: 6
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16

                        SectionLabel {
                            objectName: "learnSection"
                            text: section.modelData.title
                        }

                        Repeater {
                            model: section.modelData.topics

                            delegate: LearnRow {
                                required property var modelData

                                symbol: modelData.icon
                                title: modelData.title
                                body: modelData.body
                            }
                        }
                    }
                }

                Item {
                    implicitHeight: 6
                }
            }
        }
    }
}
