pragma Singleton
import QtQuick
import Quillmere

// The window's text styles (point sizes), named colours and fills.
QtObject {
    id: theme

    // Text styles.
    readonly property real largeTitle: 26
    readonly property real title: 22
    readonly property real title2: 17
    readonly property real title3: 15
    readonly property real headline: 13
    readonly property real body: 13
    readonly property real callout: 12
    readonly property real subheadline: 11
    readonly property real footnote: 10
    readonly property real caption: 10
    readonly property real caption2: 10
    readonly property int regular: Font.Normal
    readonly property int medium: Font.Medium
    readonly property int semibold: Font.DemiBold
    readonly property int bold: Font.Bold

    // Named colours. Every colour drawn as text keeps at least 4.5:1 against
    // each ground it is drawn on (a selected row, a badge's fill, a tinted box).
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: "#4e4e52"
    readonly property color tertiary: "#67676c"
    readonly property color accent: "#0955b8"
    readonly property color green: "#1b682e"
    readonly property color orange: "#964300"
    readonly property color red: "#af0011"
    readonly property color yellow: "#7d6000"
    readonly property color blue: "#0955b8"
    readonly property color purple: "#803d9c"
    readonly property color gray: "#5b5b5f"
    readonly property color white: "#ffffff"
    readonly property color windowBackground: "#ececec"
    readonly property color controlBackground: "#f6f6f6"
    readonly property color textBackground: "#ffffff"
    readonly property color separator: "#d1d1d6"
    readonly property color sidebarBackground: "#e8e8ea"
    readonly property color selection: "#d4d4d8"

    // The colour of a tone the model hands (a Tones.Tone).
    function tone(value: int): color {
        switch (value) {
        case Tones.Tone.green: return theme.green
        case Tones.Tone.orange: return theme.orange
        case Tones.Tone.red: return theme.red
        case Tones.Tone.blue: return theme.blue
        case Tones.Tone.gray: return theme.gray
        case Tones.Tone.purple: return theme.purple
        }
        return theme.secondary
    }

    // A colour at an opacity, for tinted backgrounds.
    function fill(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, opacity)
    }
}
