#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace qm {

// Moving the keyboard focus into an area of the window (a pane, the detail
// view): the area's own remembered focus if that is a control, else the
// area's first control that takes Tab; a list that takes it shows its
// current row.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // False when the area holds nothing that can take the focus.
    Q_INVOKABLE static bool enter(QQuickItem *area);

    // The Tab stop whose focus the item holds: the item itself or the
    // nearest around it that takes Tab (a list for its current row); null
    // for none.
    Q_INVOKABLE static QQuickItem *stopOf(QQuickItem *item);

    // The stop that Tab from it would leave, so that Shift+Tab retraces
    // Tab's steps; null when Tab from the item never comes back to it.
    static QQuickItem *previousStop(QQuickItem *item);

    // The stop Tab (or, `back`, Shift+Tab) goes to from the item. Through a
    // list it goes row by row in the rows' order, scrolling the list to each
    // row it reaches, so every control of every row is reached however few
    // rows the list has made; a list whose rows hold no stop on the way is
    // scrolled back to where it was. A list that is a stop itself leads to
    // its current row's controls, and Shift+Tab from them back to it.
    static QQuickItem *nextStop(QQuickItem *item, bool back);

    // Gives a stop reached by Tab or Shift+Tab the focus itself: a list or
    // scroll area would hand it on to the control inside that had it last,
    // which is a stop of its own, so the area would be skipped. A list shows
    // its current row.
    static void focusStop(QQuickItem *stop, Qt::FocusReason reason);

    // Tab and Shift+Tab in the window walk one chain, each the other's
    // reverse, through focusStop(). Qt's own backward walk cannot be trusted
    // to be Tab's reverse (it lands after a note that handles Tab itself).
    static void followOneTabChain(QQuickWindow *window);

    // Whatever gives a control the focus (Tab, a click, a choice made
    // elsewhere), every list and scroll area around it scrolls just enough
    // to show it.
    static void keepFocusInView(QQuickWindow *window);
    // The same for one item, for a view that shows a control it did not focus.
    Q_INVOKABLE static void revealItem(QQuickItem *item);

    // A control that showed its focus ring as a popup (a sheet, a popover,
    // a menu) took the focus from it shows the ring again when the popup
    // hands the focus back: the keyboard user sees where they are, as after
    // Tab. Qt hands it back for a reason that draws no ring.
    static void keepRingsThroughPopups(QQuickWindow *window);
};

} // namespace qm
