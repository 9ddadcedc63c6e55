import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The window-wide commands: rescan, export the report, mark the scan reviewed.
RowLayout {
    id: root

    required property Scanning scan
    required property ReportExport report
    required property WindowState windowState
    required property IssueBarState issueState
    // A timer's scan that ends quickly shows nothing and leaves Refresh alone.
    readonly property bool scanning: scan.isShowingScanProgress || scan.isScanningApps

    // The holder scans again, or marks the current grants reviewed.
    signal refreshRequested()
    signal markReviewedRequested()

    objectName: "actionBar"
    spacing: 8

    Item {
        implicitWidth: 8
    }
    QmButton {
        objectName: "refreshButton"
        buttonStyle: "bordered"
        label: "Refresh"
        symbol: "arrow.clockwise"
        enabled: !root.scanning
        onClicked: root.refreshRequested()
        Layout.topMargin: 8
        Layout.bottomMargin: 8
    }
    // Keeps its width when empty, so the buttons after it stay put.
    Item {
        implicitWidth: 16
        implicitHeight: 16
        Spinner {
            indicatorName: "scanIndicator"
            anchors.centerIn: parent
            size: 16
            padding: 0
            running: root.scanning
        }
    }
    QmButton {
        objectName: "exportButton"
        visible: !root.windowState.appStoreMode
        buttonStyle: "bordered"
        label: "Export"
        symbol: "square.and.arrow.down"
        tip: "Save a Markdown report of the permissions and your notes"
        onClicked: root.report.exportMarkdown()
    }
    QmButton {
        objectName: "markReviewedButton"
        buttonStyle: "bordered"
        label: "Mark Reviewed"
        symbol: "checkmark.circle"
        enabled: !root.issueState.resultHasIssues
        onClicked: root.markReviewedRequested()
    }
    Item {
        Layout.fillWidth: true
    }
    Item {
        implicitWidth: 8
    }
}
