pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The checkup's three sections of app rows. The list has no selection, only
// a keyboard cursor: Up/Down/Home/End/PageUp/PageDown move it, Return opens
// the app's permissions, Space marks or unmarks it, the menu key opens its
// context menu. The cursor is kept by app path, so it follows an app that
// moves to another section.
Flickable {
    id: root

    required property AppModel appModel
    required property SecurityCheckup checkup
    // The path of the keyboard's current row; empty for none.
    property string currentPath: ""
    property Item currentRow: null

    objectName: "securityList"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 12
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: true
    ScrollBar.vertical: ScrollBar {}

    Accessible.role: Accessible.List
    Accessible.name: "Installed apps"

    // Every row's path in the order shown.
    function paths() {
        const all = []
        for (const list of [checkup.needingLook, checkup.trustedByYou, checkup.identified]) {
            for (let i = 0; i < list.count; ++i)
                all.push(list.idAt(i))
        }
        return all
    }

    function sectionTitle(key, n) {
        if (key === "needingLook")
            return "Needs a look — " + n + " macOS can't identify"
        if (key === "trustedByYou")
            return "Marked safe by you — " + n
        return "Identified — " + n + " with a named developer"
    }

    function pageRows() {
        return Math.max(1, Math.floor(height / 40))
    }

    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y
        if (top < contentY)
            contentY = Math.max(0, top - 4)
        else if (top + item.height > contentY + height)
            contentY = Math.min(contentHeight - height, top + item.height - height + 4)
    }

    // From the keyboard, under the row (`at`); from the mouse, at the pointer.
    function openMenu(path, at) {
        menu.openSecurityAppMenu(path, at)
    }

    // The move keys are every list's; Return, Space and the menu key act on
    // the current row.
    Keys.onPressed: (event) => {
        const all = paths()
        const row = ListKeys.target(event, all.indexOf(currentPath), all.length, pageRows())
        if (row !== null) {
            if (row >= 0)
                currentPath = all[row]
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && currentRow) {
            currentRow.openPermissions()
        } else if (event.key === Qt.Key_Space && currentRow) {
            currentRow.toggleMark()
        } else if (ListKeys.isMenu(event) && currentRow) {
            openMenu(currentPath, currentRow)
        } else {
            return
        }
        event.accepted = true
    }
    onActiveFocusChanged: {
        if (activeFocus && currentPath === "") {
            const all = paths()
            if (all.length > 0)
                currentPath = all[0]
        }
    }

    Column {
        id: column
        y: 6
        width: root.width
        spacing: 0

        Repeater {
            model: ["needingLook", "trustedByYou", "identified"]

            delegate: Column {
                id: section

                required property string modelData
                readonly property KeyedListModel list: root.checkup[modelData]

                objectName: "securitySection-" + modelData
                visible: list.count > 0
                width: column.width
                spacing: 2

                PlainLabel {
                    objectName: "securitySectionTitle-" + section.modelData
                    text: root.sectionTitle(section.modelData, section.list.count)
                    font.pointSize: Theme.callout
                    font.weight: Theme.semibold
                    color: Theme.secondary
                    leftPadding: 16
                    topPadding: 8
                    bottomPadding: 4
                    Accessible.role: Accessible.Heading
                }

                Repeater {
                    model: section.list
                    delegate: SecurityAppRow {
                        id: row
                        appModel: root.appModel
                        width: column.width - 16
                        x: 8
                        isCurrent: path === root.currentPath
                        showFocus: root.activeFocus
                        onIsCurrentChanged: if (isCurrent) root.currentRow = row
                        Component.onCompleted: if (isCurrent) root.currentRow = row
                        onShowFocusChanged: if (showFocus && isCurrent) root.reveal(row)
                        onPressed: {
                            root.forceActiveFocus()
                            root.currentPath = path
                        }
                        onMenuRequested: root.openMenu(path)
                    }
                }
            }
        }
    }

    onCurrentRowChanged: if (currentRow && activeFocus) reveal(currentRow)

    EntryMenu {
        id: menu
        objectName: "securityContextMenu"
        appModel: root.appModel
    }
}
