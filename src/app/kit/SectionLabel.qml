import QtQuick
import Quillmere

// A small heading, shown in capitals; the caller's text stays as written.
PlainLabel {
    font.pointSize: Theme.caption
    font.weight: Theme.semibold
    font.capitalization: Font.AllUppercase
    color: Theme.secondary
}
