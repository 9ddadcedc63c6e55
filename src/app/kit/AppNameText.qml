import QtQuick
import Quillmere

// An app's name on one line, as every row and header shows it. A name reads
// from its start, so it is cut at its end; a client without a bundle is named
// by its path, whose last component tells it apart, so that is cut in the
// middle and keeps its end.
ValueText {
    selectable: false
    elide: value.startsWith("/") ? Text.ElideMiddle : Text.ElideRight
}
