pragma Singleton
import QtQuick

// The move keys of every list, written once. Up and Down step one row (with
// any modifier held); unmodified Home and End go to the ends, Page Up and Page
// Down a page of `page` rows. From no current row (-1), Up starts at the last
// row, Down at the first and Page Up at the top. target() gives the row a key
// leads to in a list of `count` rows, clamped to it (-1 when the list is
// empty), or null when the key moves nothing; the list picks that row in its
// own way (a selection key, a cursor). isMenu() tells the keys that open the
// current row's context menu: the Menu key and Shift+F10.
QtObject {
    function isMenu(event: KeyEvent): bool {
        return event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)
    }


    function target(event: KeyEvent, current: int, count: int, page: int): var {
        let row
        if (event.key === Qt.Key_Up)
            row = current < 0 ? count - 1 : current - 1
        else if (event.key === Qt.Key_Down)
            row = current + 1
        else if (event.modifiers !== Qt.NoModifier)
            return null
        else if (event.key === Qt.Key_Home)
            row = 0
        else if (event.key === Qt.Key_End)
            row = count - 1
        else if (event.key === Qt.Key_PageUp)
            row = current < 0 ? 0 : current - page
        else if (event.key === Qt.Key_PageDown)
            row = current + page
        else
            return null
        return count === 0 ? -1 : Math.max(0, Math.min(count - 1, row))
    }
}
