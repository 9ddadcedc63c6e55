import QtQuick
import Quillmere

// Text that may come from data: always plain, never rich text or links.
Text {
    textFormat: Text.PlainText
    color: Theme.primary
    font.pointSize: Theme.body
    linkColor: color
}
