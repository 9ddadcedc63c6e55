import QtQuick
import QtQuick.Controls
import Quillmere

// A right-click menu built from a list of entries (see ContextMenuEntries):
// only the entries given are made, so a hidden entry leaves no gap. Each
// entry calls one model operation with its argument.
Menu {
    id: menu

    required property AppModel appModel

    // Makes the entries that `build` returns and opens the menu where the
    // pointer is. While open, the menu follows the model: when a change
    // alters its entries, they are made again.
    property var build: null
    property string shownEntries: ""
    // The items shown. Made without a parent, they belong to the JavaScript
    // heap: held here, they are not collected while the menu shows them.
    property var madeItems: []

    // With an item (a menu asked for from the keyboard) the menu opens below
    // it instead.
    function openWith(build, at) {
        menu.build = build
        fill(build())
        if (menu.count === 0)
            return
        if (at)
            menu.popup(at, 0, at.height)
        else
            menu.popup()
    }

    function fill(entries) {
        const key = JSON.stringify(entries)
        if (key === menu.shownEntries && menu.count > 0)
            return
        menu.shownEntries = key
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        const made = []
        for (const entry of entries)
            made.push(entry.divider ? separator.createObject(null) : item.createObject(null, { entry: entry }))
        menu.madeItems = made
        for (const line of made)
            menu.addItem(line)
    }

    function follow() {
        const build = menu.build
        if (!menu.opened || !build)
            return
        fill(build())
        if (menu.count === 0)
            menu.close()
    }

    Connections {
        target: menu.appModel
        enabled: menu.opened
        function onListsUpdated() { menu.follow() }
        function onAdvancedActionsEnabledChanged() { menu.follow() }
        function onTrustedAppKeysChanged() { menu.follow() }
        function onFullyTrustedAppKeysChanged() { menu.follow() }
        function onExtensionsChanged() { menu.follow() }
    }

    function titles() {
        const list = []
        for (let i = 0; i < menu.count; ++i) {
            const line = menu.itemAt(i)
            list.push(line.entry ? line.entry.title : "-")
        }
        return list
    }

    function trigger(title) {
        for (let i = 0; i < menu.count; ++i) {
            const line = menu.itemAt(i)
            if (line.entry && line.entry.title === title && line.enabled) {
                line.triggered()
                return true
            }
        }
        return false
    }

    Component {
        id: item
        MenuItem {
            property var entry
            // Doubled so the menu shows a literal "&" and binds no shortcut to it.
            text: entry.title.replace(/&/g, "&&")
            Accessible.name: entry.title
            enabled: entry.enabled
            onTriggered: {
                const action = entry.action
                const argument = entry.argument
                const noArgument = entry.noArgument === true
                menu.close()
                if (action !== "" && noArgument)
                    menu.appModel[action]()
                else if (action !== "")
                    menu.appModel[action](argument)
            }
        }
    }

    Component {
        id: separator
        MenuSeparator {
            property var entry: null
        }
    }
}
