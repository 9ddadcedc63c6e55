import QtQuick
import Quillmere

// One app of the permission detail's list. The row that takes the keyboard
// focus (Tab or a click) becomes the list's current row, so the move keys go
// on from there.
AppLinkRow {
    id: root

    required property int index

    width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : implicitWidth
    onActiveFocusChanged: {
        if (activeFocus && ListView.view)
            ListView.view.currentIndex = root.index
    }
}
