import QtQuick
import QtQuick.Layouts
import Quillmere

// The explanation under a control of a form: caption size, secondary colour,
// as many lines as it needs.
PlainLabel {
    color: Theme.secondary
    font.pointSize: Theme.caption
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
