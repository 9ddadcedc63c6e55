import QtQuick
import Quillmere

// The one state of a grant that most deserves attention, as its row is
// handed it (see standingBadge). Nothing to flag shows nothing and takes no
// space.
Badge {
    // The badge's text, empty for none, and its tone (a Tones.Tone).
    property string standing: ""
    property int tone: Tones.Tone.secondary

    objectName: "stateBadge"
    visible: standing !== ""
    text: standing
    tint: Theme.tone(tone)
}
