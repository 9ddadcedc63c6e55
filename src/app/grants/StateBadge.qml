import QtQuick
import Quillmere

// The one state of a grant that most deserves attention: a missing app or
// file first, then the change marker, then the journal. Nothing to flag
// shows nothing and takes no space.
Badge {
    id: root

    // "new", "changed", "disabled", or null without a marker.
    property var changeKind: null
    // The journal entry's status, and whether its review date has come.
    property string status: "unknown"
    property bool reviewDue: false
    property bool isMissing: false
    property bool isSelected: false

    readonly property var resolvedState: {
        if (isMissing)
            return { text: "Missing", color: Theme.red }
        if (changeKind === "new")
            return { text: "New", color: Theme.green }
        if (changeKind === "changed")
            return { text: "Changed", color: Theme.orange }
        if (changeKind === "disabled")
            return { text: "Turned off", color: Theme.red }
        if (reviewDue)
            return { text: "Review due", color: Theme.orange }
        if (status === "expected")
            return { text: "Expected", color: Theme.green }
        if (status === "reviewLater")
            return { text: "Review later", color: Theme.blue }
        if (status === "removeSoon")
            return { text: "Remove soon", color: Theme.red }
        return null
    }

    objectName: "stateBadge"
    visible: resolvedState !== null
    text: resolvedState ? resolvedState.text : ""
    tint: resolvedState ? resolvedState.color : Theme.gray
}
