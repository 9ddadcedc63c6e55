import QtQuick
import Quillmere

// What a Sheet shows: its implicit size is the sheet's fixed size; Return
// presses `defaultButton`; `dismissRequested` closes the sheet.
FocusScope {
    // Inside a sheet's loader: take the focus the sheet hands on.
    focus: true
    property QmButton defaultButton: null
    // True while something inside (an open popover) takes Return for itself.
    property bool holdsReturn: false
    // The page's title bar, if it has one: a popover opened in the page keeps below it.
    property Item titleBar: null
    signal dismissRequested
}
