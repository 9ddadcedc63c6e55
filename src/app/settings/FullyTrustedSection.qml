pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The fully trusted apps: one row per app with a button to remove it, and
// "Add an app…", which opens the picker below it.
FormSection {
    id: root

    // The fully trusted apps.
    required property KeyedListModel apps
    required property AppTrust trust
    // For the picker's candidates.
    required property Lists lists
    property bool showPicker: false
    // The scrolling form the section is in: the picker is given its room there.
    property Flickable form: null
    readonly property bool pickerOpen: popover.opened

    objectName: "fullyTrustedSection"

    // The picker's place is decided as it opens: below the button, with the
    // form scrolled (and given room past its end, for as long as the picker
    // is open) so that the whole picker fits there inside the sheet. It then
    // stays in that place however many apps are added.
    readonly property real pickerRoom: 360 + popover.arrowSize + popover.windowMargin + 8
    property real buttonTop: NaN
    function buttonTopInForm(): real {
        return add.mapToItem(root.form.contentItem, 0, 0).y
    }
    function openPicker() {
        const form = root.form
        if (form) {
            form.bottomMargin = root.pickerRoom
            const top = root.buttonTopInForm()
            const bottom = top + add.height + root.pickerRoom
            const highest = form.contentHeight + form.bottomMargin - form.height
            if (bottom > form.contentY + form.height)
                form.contentY = Math.max(0, Math.min(bottom - form.height, top - 8, highest))
            root.buttonTop = top
        }
        root.showPicker = true
    }
    function keepButtonInPlace() {
        const form = root.form
        if (!form || isNaN(root.buttonTop))
            return
        // Not held to the content's end: the form's height follows the rows
        // only once its own layout has taken them, just after this.
        const top = root.buttonTopInForm()
        form.contentY = Math.max(0, form.contentY + top - root.buttonTop)
        root.buttonTop = top
    }
    function releaseRoom() {
        root.buttonTop = NaN
        const form = root.form
        if (!form)
            return
        form.bottomMargin = 0
        form.contentY = Math.max(0, Math.min(form.contentY, form.contentHeight - form.height))
    }
    title: "Fully trusted apps"

    FormCaption {
        text: "Fully-trusted apps are always trusted — never auto-untrusted and never notified about, even when they gain new permissions. This is the only place to add or remove them."
    }

    Repeater {
        model: root.apps

        delegate: RowLayout {
            id: row

            required property string key
            required property string name
            required property var path
            required property bool nameIsIdentifier

            objectName: "fullyTrustedRow"
            spacing: 8
            Layout.fillWidth: true

            AppIcon {
                path: row.path
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                AppNameText {
                    objectName: "fullyTrustedName"
                    value: row.name
                    isIdentifier: row.nameIsIdentifier
                    Layout.fillWidth: true
                }
                ValueText {
                    objectName: "fullyTrustedKey"
                    value: row.key
                    selectable: false
                    color: Theme.secondary
                    font.pointSize: Theme.caption2
                    Layout.fillWidth: true
                }
            }
            QmButton {
                label: "Remove"
                controlSize: "small"
                Accessible.name: "Remove " + row.name
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.trust.removeFullyTrust(row.key)
            }
        }
    }

    QmButton {
        id: add
        objectName: "addFullyTrustedApp"
        label: "Add an app…"
        Layout.alignment: Qt.AlignLeft
        onClicked: root.openPicker()
        // While the picker is open, an app added above the button pushes the
        // button down by its row: the form scrolls by as much, so the button,
        // and the picker under it, stay where they opened, and the app just
        // added shows right above the button, clear of the picker.
        onYChanged: root.keepButtonInPlace()

        Popover {
            id: popover
            objectName: "fullyTrustPopover"
            target: add
            arrowEdge: "top"
            padding: 0
            shown: root.showPicker
            onDismissed: root.showPicker = false
            onClosed: root.releaseRoom()

            // A new picker, with an empty search, each time it opens.
            contentItem: BoundLoader {
                active: popover.visible
                focus: true
                sourceComponent: FullyTrustAppPicker {
                    focus: true
                    lists: root.lists
                    trust: root.trust
                }
            }
        }
    }
}
