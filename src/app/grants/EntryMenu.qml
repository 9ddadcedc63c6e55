import QtQuick
import QtQuick.Controls
import Quillmere

// A right-click menu built from a list of entries (see ContextMenuEntries):
// only the entries given are made, so a hidden entry leaves no gap. Each
// entry calls one model operation with its argument.
Menu {
    id: menu

    required property QtObject appModel

    // Replaces the entries and opens the menu where the pointer is.
    function openWith(entries) {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        for (const entry of entries) {
            if (entry.divider)
                menu.addItem(separator.createObject(null))
            else
                menu.addItem(item.createObject(null, { entry: entry }))
        }
        if (menu.count > 0)
            menu.popup()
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
            text: entry.title
            enabled: entry.enabled
            onTriggered: {
                const action = entry.action
                const argument = entry.argument
                menu.close()
                if (action !== "")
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
