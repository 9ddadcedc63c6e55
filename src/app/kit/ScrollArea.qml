import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmere

// A vertical scroll area for a column of content, or a list, as wide as the
// area. The control that has keyboard focus is kept in view (as in every
// flickable, by KeyboardFocus), and while its
// content is taller than itself it shows its scroll bar (PaneScrollBar) and
// takes focus by Tab so the arrow and page keys scroll it: give it
// an Accessible.name, which that stop is announced by.
// On the template, as the style's view is, but with no bar across: the
// content is as wide as the area, and with a bar across the view would take
// Left and Right to scroll by it, so that they never reach the parents
// (Left back to the sidebar).
T.ScrollView {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    readonly property Flickable flickable: contentItem as Flickable
    readonly property bool overflows: flickable !== null && flickable.contentHeight > height + 1

    contentWidth: availableWidth
    rightPadding: bar.overflows ? bar.width : 0
    clip: true
    // Where the style puts its own; while shown it has a column of its own
    // beside the content, as a desktop app's does, clear of the text.
    ScrollBar.vertical: PaneScrollBar {
        id: bar
        parent: root
        x: root.mirrored ? 0 : root.width - width
        y: root.topPadding
        height: root.availableHeight
    }
    activeFocusOnTab: overflows
    Accessible.role: Accessible.Pane

    background: Rectangle {
        color: "transparent"
        radius: 4
        border.color: Theme.accent
        border.width: 2
        // Not while a control inside has the focus: that control draws its own.
        visible: root.Window.activeFocusItem === root
    }

    function scrollTo(y) {
        if (!flickable)
            return
        const highest = Math.max(0, flickable.contentHeight - flickable.height)
        flickable.contentY = Math.max(0, Math.min(y, highest))
    }

    Keys.onUpPressed: scrollTo(flickable.contentY - 40)
    Keys.onDownPressed: scrollTo(flickable.contentY + 40)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_PageUp)
            scrollTo(flickable.contentY - flickable.height + 40)
        else if (event.key === Qt.Key_PageDown)
            scrollTo(flickable.contentY + flickable.height - 40)
        else if (event.key === Qt.Key_Home)
            scrollTo(0)
        else if (event.key === Qt.Key_End)
            scrollTo(flickable.contentHeight)
        else
            return
        event.accepted = true
    }

}
