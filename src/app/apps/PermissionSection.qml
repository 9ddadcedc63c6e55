pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillmere

// A heading over one permission row per grant of a grant list model, as in
// the app detail pane; each row leads to its permission and carries the
// permission's context menu. The pane that holds it acts on its signals.
ColumnLayout {
    id: section

    required property KeyedListModel grants
    required property string heading
    // A divider above the heading.
    property bool leadingDivider: false

    signal rowFocused(Item row)
    signal menuRequested(string service, string grantID, Item at)
    signal navigate(string service)
    signal disableRequested(string grantID)
    signal settingsRequested(string service)

    spacing: 16

    Divider {
        visible: section.leadingDivider
    }
    SectionLabel {
        text: section.heading
    }
    Repeater {
        model: section.grants
        delegate: PermissionLinkRow {
            id: row
            Layout.fillWidth: true
            onNavigate: section.navigate(row.service)
            onDisableRequested: section.disableRequested(row.grantID)
            onSettingsRequested: section.settingsRequested(row.service)
            onMenuRequested: (at) => section.menuRequested(row.service, row.grantID, at)
            onActiveFocusChanged: if (row.activeFocus) section.rowFocused(row)
        }
    }
}
