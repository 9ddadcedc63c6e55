pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A date-only field: a button showing the date that opens a month grid.
// Picking a day reports that day with the shown time of day kept.
// The grid opens in a popover from the button, placed as every popover is.
// With the keyboard: the arrows move the marked day (by a day or a week),
// PageUp/PageDown by a month, Home/End to the month's first and last day,
// Return or Space picks it, Escape closes.
RowLayout {
    id: root

    property string label
    property date date: new Date()
    signal picked(date date)

    spacing: 8

    function openPicker() {
        grid.cursor = new Date(root.date.getFullYear(), root.date.getMonth(), root.date.getDate())
        popup.open()
    }

    function pick(day) {
        const d = root.date
        popup.close()
        root.picked(new Date(day.getFullYear(), day.getMonth(), day.getDate(), d.getHours(), d.getMinutes(),
                             d.getSeconds()))
    }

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
        Accessible.name: root.label !== "" ? root.label + " " + label : label
        onClicked: root.openPicker()
    }

    Popover {
        id: popup
        objectName: "datePopup"
        target: field
        padding: 8

        ColumnLayout {
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                QmButton {
                    objectName: "previousMonth"
                    label: "‹"
                    buttonStyle: "borderless"
                    Accessible.name: "Previous month"
                    onClicked: grid.moveCursor(0, -1)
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
                    Accessible.name: "Next month"
                    onClicked: grid.moveCursor(0, 1)
                }
            }
            DayOfWeekRow {
                Layout.preferredWidth: grid.width
                Layout.alignment: Qt.AlignHCenter
                delegate: PlainLabel {
                    required property string shortName
                    text: shortName
                    color: Theme.secondary
                    font.pointSize: Theme.caption
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            // Six weeks from the locale's first day of the week on or before
            // the month's first day. Not a MonthGrid: Qt 6.4's sets a context
            // property on each day, which a bound delegate does not allow.
            Grid {
                id: grid
                objectName: "monthGrid"
                columns: 7
                Layout.alignment: Qt.AlignHCenter
                focus: true
                activeFocusOnTab: true
                readonly property int year: grid.cursor.getFullYear()
                readonly property int month: grid.cursor.getMonth()
                readonly property date firstShown: {
                    const back = (new Date(grid.year, grid.month, 1).getDay() - Qt.locale().firstDayOfWeek + 7) % 7
                    return new Date(grid.year, grid.month, 1 - back)
                }
                Accessible.role: Accessible.Table
                Accessible.name: new Date(grid.year, grid.month, 1).toLocaleDateString(Qt.locale(), "MMMM yyyy")

                // The day the keyboard marks; the grid shows its month.
                property date cursor: new Date()

                // By days, or by months keeping the day where the month has it.
                function moveCursor(days, months) {
                    const c = grid.cursor
                    if (months !== 0) {
                        const last = new Date(c.getFullYear(), c.getMonth() + months + 1, 0).getDate()
                        grid.cursor = new Date(c.getFullYear(), c.getMonth() + months, Math.min(c.getDate(), last))
                    } else {
                        grid.cursor = new Date(c.getFullYear(), c.getMonth(), c.getDate() + days)
                    }
                }

                Keys.onPressed: (event) => {
                    const c = grid.cursor
                    switch (event.key) {
                    case Qt.Key_Left: grid.moveCursor(-1, 0); break
                    case Qt.Key_Right: grid.moveCursor(1, 0); break
                    case Qt.Key_Up: grid.moveCursor(-7, 0); break
                    case Qt.Key_Down: grid.moveCursor(7, 0); break
                    case Qt.Key_PageUp: grid.moveCursor(0, -1); break
                    case Qt.Key_PageDown: grid.moveCursor(0, 1); break
                    case Qt.Key_Home: grid.cursor = new Date(c.getFullYear(), c.getMonth(), 1); break
                    case Qt.Key_End: grid.cursor = new Date(c.getFullYear(), c.getMonth() + 1, 0); break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                    case Qt.Key_Space: root.pick(c); break
                    default: return
                    }
                    event.accepted = true
                }

                Repeater {
                    model: 42
                    delegate: Rectangle {
                        id: cell
                        required property int index
                        readonly property date shows: new Date(grid.firstShown.getFullYear(), grid.firstShown.getMonth(),
                                                               grid.firstShown.getDate() + index)
                        readonly property int day: shows.getDate()
                        readonly property int month: shows.getMonth()
                        readonly property int year: shows.getFullYear()
                        readonly property bool chosen: year === root.date.getFullYear() && month === root.date.getMonth()
                                                       && day === root.date.getDate()
                        readonly property bool marked: year === grid.cursor.getFullYear() && month === grid.cursor.getMonth()
                                                       && day === grid.cursor.getDate()
                        objectName: "day-" + year + "-" + (month + 1) + "-" + day
                        // Room between two-digit days at the body size.
                        implicitWidth: 34
                        implicitHeight: 26
                        radius: 4
                        color: chosen ? Theme.accent : "transparent"
                        border.width: marked && grid.activeFocus ? 2 : 0
                        border.color: chosen ? Theme.primary : Theme.accent
                        Accessible.role: Accessible.Cell
                        Accessible.name: new Date(cell.year, cell.month, cell.day).toLocaleDateString(Qt.locale(), Locale.LongFormat)
                        Accessible.selected: cell.chosen
                        PlainLabel {
                            anchors.centerIn: parent
                            text: cell.day
                            color: cell.chosen ? Theme.white : Theme.primary
                            opacity: cell.month === grid.month ? 1 : 0.4
                        }
                        TapHandler {
                            onTapped: root.pick(new Date(cell.year, cell.month, cell.day))
                        }
                    }
                }
            }
        }
    }
}
