import QtQuick
import Quillmere

// The heading of a section of rows in a KeyedListView whose `section.property`
// names a role (the risk bands of the Permissions list).
PlainLabel {
    required property string section

    objectName: "listSection-" + section
    width: ListView.view.width
    text: section
    font.pointSize: Theme.callout
    font.weight: Theme.semibold
    color: Theme.secondary
    leftPadding: 12
    topPadding: 10
    bottomPadding: 4
    Accessible.role: Accessible.Heading
}
