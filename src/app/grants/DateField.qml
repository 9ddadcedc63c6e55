import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A date-only field: a button showing the date that opens a month grid.
// Picking a day reports that day with the shown time of day kept.
RowLayout {
    id: root

    property string label
    property date date: new Date()
    signal picked(date date)

    spacing: 8

    PlainLabel {
        visible: root.label !== ""
        text: root.label
    }

    QmButton {
        id: field
        objectName: "dateFieldButton"
        label: root.date.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
        symbol: "calendar"
        controlSize: "small"
        onClicked: {
            grid.year = root.date.getFullYear()
            grid.month = root.date.getMonth()
            popup.open()
        }
    }

    Popup {
        id: popup
        objectName: "datePopup"
        y: field.height + 2
        x: field.x
        padding: 8

        ColumnLayout {
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                QmButton {
                    objectName: "previousMonth"
                    label: "‹"
                    buttonStyle: "borderless"
                    onClicked: grid.step(-1)
                }
                PlainLabel {
                    objectName: "monthTitle"
                    text: new Date(grid.year, grid.month, 1).toLocaleDateString(Qt.locale(), "MMMM yyyy")
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                QmButton {
                    objectName: "nextMonth"
                    label: "›"
                    buttonStyle: "borderless"
                    onClicked: grid.step(1)
                }
            }
            DayOfWeekRow {
                locale: grid.locale
                Layout.fillWidth: true
                delegate: PlainLabel {
                    required property string shortName
                    text: shortName
                    color: Theme.secondary
                    font.pointSize: Theme.caption
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            MonthGrid {
                id: grid
                objectName: "monthGrid"
                Layout.fillWidth: true
                implicitWidth: 7 * 28

                function step(by) {
                    const next = new Date(year, month + by, 1)
                    year = next.getFullYear()
                    month = next.getMonth()
                }

                delegate: Rectangle {
                    id: cell
                    required property int day
                    required property int month
                    required property int year
                    readonly property bool chosen: year === root.date.getFullYear() && month === root.date.getMonth()
                                                   && day === root.date.getDate()
                    objectName: "day-" + year + "-" + (month + 1) + "-" + day
                    implicitWidth: 28
                    implicitHeight: 22
                    radius: 4
                    color: chosen ? Theme.accent : "transparent"
                    PlainLabel {
                        anchors.centerIn: parent
                        text: cell.day
                        color: cell.chosen ? Theme.white : Theme.primary
                        opacity: cell.month === grid.month ? 1 : 0.4
                    }
                    TapHandler {
                        onTapped: {
                            const d = root.date
                            popup.close()
                            root.picked(new Date(cell.year, cell.month, cell.day, d.getHours(), d.getMinutes(),
                                                 d.getSeconds()))
                        }
                    }
                }
            }
        }
    }
}
