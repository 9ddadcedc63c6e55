pragma Singleton
import QtQuick

// The window's text styles (point sizes), named colours and fills.
QtObject {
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

    // Named colours.
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: "#6e6e73"
    readonly property color tertiary: "#a1a1a6"
    readonly property color accent: "#0a64d8"
    readonly property color green: "#248a3d"
    readonly property color orange: "#e07800"
    readonly property color red: "#d70015"
    readonly property color yellow: "#b58900"
    readonly property color blue: "#0a64d8"
    readonly property color purple: "#8e44ad"
    readonly property color gray: "#8e8e93"
    readonly property color white: "#ffffff"
    readonly property color windowBackground: "#ececec"
    readonly property color controlBackground: "#f6f6f6"
    readonly property color textBackground: "#ffffff"
    readonly property color separator: "#d1d1d6"
    readonly property color sidebarBackground: "#e8e8ea"
    readonly property color selection: "#d4d4d8"

    // A colour at an opacity, for tinted backgrounds.
    function fill(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, opacity)
    }
}
