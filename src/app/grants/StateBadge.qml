import QtQuick
import Quillmere

// The one state of a grant that most deserves attention, as its row is
// handed it (see standingBadge). Nothing to flag shows nothing and takes no
// space.
Badge {
    // The badge's text, empty for none, and its tone (a theme colour's name).
    property string standing: ""
    property string tone: ""

    objectName: "stateBadge"
    visible: standing !== ""
    text: standing
    tint: Theme.tone(tone)
}
