import QtQuick
import Quillmere

// A risk band's heading in the Permissions list.
PlainLabel {
    required property string section

    objectName: "permissionSection-" + section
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
