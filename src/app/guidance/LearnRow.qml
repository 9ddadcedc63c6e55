import QtQuick
import QtQuick.Layouts
import Quillmere

// One topic of the Learn pane, collapsed until the user opens it.
DisclosureGroup {
    id: root

    property string body

    objectName: "learnRow"
    titleSize: Theme.subheadline
    titleWeight: Theme.medium
    indicatorColor: Theme.secondary
    expanded: false
    Layout.fillWidth: true

    PlainLabel {
        objectName: "learnBody"
        text: root.body
        color: Theme.secondary
        font.pointSize: Theme.callout
        wrapMode: Text.Wrap
        topPadding: 4
        rightPadding: 4
        Layout.fillWidth: true
    }
}
