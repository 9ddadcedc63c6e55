import QtQuick
import Quillmere

// An app's name on one line, as every row and header shows it. A name reads
// from its start, so it is cut at its end; a client no app claims is named
// by its bundle identifier, or without a bundle by its path (the model says
// which: `isIdentifier`), whose end tells it apart, so that is cut in the
// middle and keeps its end.
ValueText {
    property bool isIdentifier: false

    selectable: false
    elide: isIdentifier ? Text.ElideMiddle : Text.ElideRight
}
