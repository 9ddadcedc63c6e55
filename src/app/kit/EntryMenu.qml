import QtQuick
import QtQuick.Controls
import QtQml.Models
import Qt.labs.qmlmodels
import Quillmere

// A right-click menu made from the entries its list holds (see MenuEntryList):
// only the entries given are made, so a hidden entry leaves no gap. While
// open, the menu follows the model: when a change alters its entries, its
// items are made again; when none is left, it closes.
Menu {
    id: menu

    // What the entries are made from and run through: the window's one
    // set of row menus, handed on by the pane that holds the menu.
    property RowMenus menus: null
    // The entries read at the window's text size.
    font.pointSize: Theme.body
    // Where the menu was declared: it always opens there, never in a row,
    // since a row that a search or a regrouping takes away would leave the
    // menu with no window to open in.
    property Item home: null
    Component.onCompleted: menu.home = menu.parent
    readonly property MenuEntryList entries: MenuEntryList {
        menus: menu.menus
        onCountChanged: if (menu.opened && count === 0) menu.close()
    }

    function openGrantMenu(grantID, at) {
        menu.entries.showGrantMenu(grantID)
        menu.openAt(at)
    }

    function openAppMenu(grantID, at) {
        menu.entries.showAppMenu(grantID)
        menu.openAt(at)
    }

    function openPermissionMenu(service, grantID, at) {
        menu.entries.showPermissionMenu(service, grantID)
        menu.openAt(at)
    }

    function openExtensionMenu(extensionID, at) {
        menu.entries.showExtensionMenu(extensionID)
        menu.openAt(at)
    }

    function openSecurityAppMenu(path, at) {
        menu.entries.showSecurityAppMenu(path)
        menu.openAt(at)
    }

    // Where the pointer is, or, asked for from the keyboard with the row
    // (`at`), below it; near the window's bottom, above it: never over the
    // row it is for. The side is decided here, from the entries' heights,
    // before the menu is shown.
    function openAt(at) {
        if (menu.entries.count === 0)
            return
        // As wide as its widest entry: none is cut.
        let wanted = menu.topPadding + menu.bottomPadding
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry) {
                wanted += entry.implicitHeight
                widest = Math.max(widest, entry.implicitWidth)
            }
        }
        menu.width = Math.max(menu.implicitWidth, widest + menu.leftPadding + menu.rightPadding)
        if (!at) {
            menu.popup(menu.home)
            return
        }
        const win = at.Window.window
        const rowTop = at.mapToItem(null, 0, 0).y
        const below = win ? win.height - (rowTop + at.height) : Infinity
        const above = rowTop
        const corner = at.mapToItem(menu.home, 0, 0)
        if (wanted > below && (wanted <= above || above > below))
            menu.popup(menu.home, corner.x, corner.y - wanted)
        else
            menu.popup(menu.home, corner.x, corner.y + at.height)
    }

    // Set while a chosen entry closes the menu: the entry runs after the
    // menu has let go of the focus, and the entries stay until it has run.
    property bool choosing: false
    onClosed: if (!menu.choosing) menu.entries.clear()

    Instantiator {
        model: menu.entries
        delegate: DelegateChooser {
            role: "divider"
            DelegateChoice {
                roleValue: true
                MenuSeparator {}
            }
            DelegateChoice {
                MenuItem {
                    id: line
                    required property int index
                    required property string title
                    required enabled
                    // Doubled so the menu shows a literal "&" and binds no shortcut to it.
                    text: line.title.replace(/&/g, "&&")
                    Accessible.name: line.title
                    // The entry the keyboard or the pointer is on stands out
                    // from the menu as clearly as a focus ring.
                    contentItem: PlainLabel {
                        text: line.title
                        font: line.font
                        color: line.highlighted ? Theme.white : Theme.primary
                        opacity: line.enabled ? 1 : 0.45
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: 200
                        implicitHeight: 40
                        x: 1
                        y: 1
                        width: line.width - 2
                        height: line.height - 2
                        radius: 3
                        color: !line.highlighted ? "transparent" : line.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                    }
                    onTriggered: {
                        // Held here: the action may change the entries and
                        // take this item, and its names, away.
                        const row = line.index
                        const owner = menu
                        const entries = menu.entries
                        owner.choosing = true
                        owner.close()
                        owner.choosing = false
                        entries.trigger(row)
                        if (!owner.visible)
                            entries.clear()
                    }
                }
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
