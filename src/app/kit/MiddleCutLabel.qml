import QtQuick
import Quillmere

// An identifier or path on one line, cut in the middle so that its end (the
// file or bundle name) stays visible; the whole text shows in a tooltip when
// it is cut.
PlainLabel {
    id: root

    font.pointSize: Theme.caption
    color: Theme.secondary
    elide: Text.ElideMiddle
    maximumLineCount: 1
    Accessible.name: text

    Tip {
        text: root.truncated ? root.text : ""
    }
}
