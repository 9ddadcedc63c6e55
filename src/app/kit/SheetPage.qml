import QtQuick
import Quillmere

// What a Sheet shows: its implicit size is the sheet's fixed size; Return
// presses `defaultButton`; `dismissRequested` closes the sheet.
FocusScope {
    property Item defaultButton: null
    // True while something inside (an open popover) takes Return for itself.
    property bool holdsReturn: false
    signal dismissRequested
}
