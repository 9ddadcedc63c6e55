#include "KeyboardFocus.h"

#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace qm {

namespace {

bool isListView(const QQuickItem *item)
{
    return item && item->inherits("QQuickItemView");
}

// A list that takes the keyboard focus shows its current row, where its
// ring is, however it was scrolled meanwhile.
void showCurrentRow(QQuickItem *stop)
{
    if (!isListView(stop))
        return;
    const int current = stop->property("currentIndex").toInt();
    constexpr int contain = 4; // ItemView.Contain
    if (current >= 0)
        QMetaObject::invokeMethod(stop, "positionViewAtIndex", Q_ARG(int, current), Q_ARG(int, contain));
}

} // namespace

bool KeyboardFocus::enter(QQuickItem *area)
{
    if (!area || !area->window() || !area->isVisible())
        return false;
    area->forceActiveFocus(Qt::TabFocusReason);
    // The remembered focus may rest on a part of a control (a list's row).
    if (QQuickItem *stop = stopOf(area->window()->activeFocusItem())) {
        if (stop == area || area->isAncestorOf(stop)) {
            showCurrentRow(stop);
            return true;
        }
    }
    QQuickItem *next = area->nextItemInFocusChain(true);
    if (!next || !area->isAncestorOf(next))
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    showCurrentRow(stopOf(next));
    return true;
}

QQuickItem *KeyboardFocus::stopOf(QQuickItem *item)
{
    while (item && !item->activeFocusOnTab())
        item = item->parentItem();
    return item;
}

QQuickItem *KeyboardFocus::previousStop(QQuickItem *item)
{
    if (!item)
        return nullptr;
    // Round the chain once; a window has far fewer stops than this.
    constexpr int most = 2000;
    QQuickItem *stop = item;
    for (int i = 0; i < most; ++i) {
        QQuickItem *next = stop->nextItemInFocusChain(true);
        if (!next || next == stop)
            return nullptr;
        if (next == item)
            return stop;
        stop = next;
    }
    return nullptr;
}

void KeyboardFocus::focusStop(QQuickItem *stop, Qt::FocusReason reason)
{
    stop->forceActiveFocus(reason);
    showCurrentRow(stop);
    QQuickItem *active = stop->window() ? stop->window()->activeFocusItem() : nullptr;
    if (!active || active == stop || !stop->isAncestorOf(active))
        return;
    // A current row that is no stop of its own keeps the focus it holds for its list.
    bool innerStop = false;
    for (QQuickItem *item = active; item && item != stop; item = item->parentItem())
        innerStop = innerStop || item->activeFocusOnTab();
    if (!innerStop)
        return;
    for (QQuickItem *item = active; item && item != stop; item = item->parentItem()) {
        if (item->hasFocus())
            item->setFocus(false);
    }
    stop->forceActiveFocus(reason);
}

namespace {

// A row of a list view: the view, the row's item (a child of the view's
// content) and its index.
struct RowPlace {
    QQuickItem *view = nullptr;
    QQuickItem *row = nullptr;
    int index = -1;
};

// The innermost list row that holds the item, the item itself included.
RowPlace rowOf(QQuickItem *item)
{
    for (QQuickItem *row = item; row && row->parentItem(); row = row->parentItem()) {
        QQuickItem *content = row->parentItem();
        QQuickItem *view = content->parentItem();
        if (!isListView(view) || view->property("contentItem").value<QQuickItem *>() != content)
            continue;
        int index = -1;
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, row->x() + row->width() / 2), Q_ARG(qreal, row->y() + row->height() / 2));
        if (index >= 0)
            return {view, row, index};
    }
    return {};
}

int rowCount(QQuickItem *view)
{
    return view->property("count").toInt();
}

// Scrolls the view just enough to make the row at `index`, and hands it back.
QQuickItem *rowAt(QQuickItem *view, int index)
{
    constexpr int contain = 4; // ItemView.Contain
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

bool takesTab(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

bool within(const QQuickItem *item, const QQuickItem *area)
{
    return item && area && (item == area || area->isAncestorOf(item));
}

// The first and the last stop inside an item (the item itself included), or null.
QQuickItem *firstStopIn(QQuickItem *area)
{
    if (!area || !area->isVisible())
        return nullptr;
    if (takesTab(area))
        return area;
    QQuickItem *next = area->nextItemInFocusChain(true);
    return next && area->isAncestorOf(next) ? next : nullptr;
}

QQuickItem *lastStopIn(QQuickItem *area)
{
    QQuickItem *stop = firstStopIn(area);
    constexpr int most = 200;
    for (int i = 0; stop && i < most; ++i) {
        QQuickItem *next = stop->nextItemInFocusChain(true);
        if (!next || next == stop || !area->isAncestorOf(next))
            break;
        stop = next;
    }
    return stop;
}

// The stops just after and just before everything inside the view, the
// view itself included.
QQuickItem *stopAfter(QQuickItem *view)
{
    QQuickItem *stop = view;
    constexpr int most = 2000;
    for (int i = 0; i < most; ++i) {
        QQuickItem *next = stop->nextItemInFocusChain(true);
        if (!next || next == stop)
            return nullptr;
        if (!within(next, view))
            return next;
        stop = next;
    }
    return nullptr;
}

QQuickItem *stopBefore(QQuickItem *view)
{
    // The first stop inside the view in the tree's order (or, with none
    // inside, the first after it); the chain reaches it from the stop before.
    QQuickItem *first = takesTab(view) ? view : view->nextItemInFocusChain(true);
    constexpr int most = 200;
    for (int i = 0; first && i < most; ++i) {
        QQuickItem *previous = KeyboardFocus::previousStop(first);
        if (!previous || !within(previous, view))
            return previous;
        first = previous;
    }
    return nullptr;
}

// The first row of the chain through a list's rows: a list that is a stop
// itself goes on to its current row, so that Shift+Tab from that row's
// first stop comes back to the list on the same row.
int firstChainRow(QQuickItem *view)
{
    return takesTab(view) ? std::max(0, view->property("currentIndex").toInt()) : 0;
}

// Where a list is scrolled: its topmost row in view, by index, and how far
// the view's top lies below that row's top; with no row in view, how far
// from the content's start.
struct ViewPlace {
    qreal fromOrigin = 0;
    int index = -1;
    qreal offset = 0;
};

ViewPlace placeOf(QQuickItem *view)
{
    ViewPlace place;
    const qreal contentY = view->property("contentY").toReal();
    place.fromOrigin = contentY - view->property("originY").toReal();
    const auto *content = view->property("contentItem").value<QQuickItem *>();
    QList<QQuickItem *> shown;
    for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
        if (child->isVisible() && child->height() > 0 && child->y() + child->height() > contentY)
            shown.append(child);
    }
    std::sort(shown.begin(), shown.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->y() < b->y(); });
    // The rows among them; not a section's heading.
    for (const QQuickItem *top : std::as_const(shown)) {
        int index = -1;
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, top->x() + top->width() / 2), Q_ARG(qreal, top->y() + top->height() / 2));
        QQuickItem *row = nullptr;
        if (index >= 0)
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        if (row) {
            place.index = index;
            place.offset = contentY - row->y();
            break;
        }
    }
    return place;
}

// Scrolls the list back to a place: by its top row, as the rows between
// may have been laid out anew meanwhile, which moves the content's start.
void restorePlace(QQuickItem *view, const ViewPlace &place)
{
    QQuickItem *row = nullptr;
    if (place.index >= 0 && place.index < rowCount(view)) {
        constexpr int beginning = 1; // ItemView.Beginning
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, place.index), Q_ARG(int, beginning));
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, place.index));
    }
    view->setProperty("contentY", row ? row->y() + place.offset
                                      : view->property("originY").toReal() + place.fromOrigin);
}

// The first (or last) stop of the rows from `index` on (or back to the
// chain's first row), each made and scrolled to in turn; null when none of
// them has one, the list then scrolled back to where it was: the focus
// goes on past it.
QQuickItem *rowStopFrom(QQuickItem *view, int index, bool back)
{
    const int count = rowCount(view);
    const int first = back ? firstChainRow(view) : 0;
    if (index < first || index >= count)
        return nullptr;
    const ViewPlace place = placeOf(view);
    for (int i = index; i >= first && i < count; i += back ? -1 : 1) {
        if (QQuickItem *stop = back ? lastStopIn(rowAt(view, i)) : firstStopIn(rowAt(view, i)))
            return stop;
    }
    restorePlace(view, place);
    return nullptr;
}

} // namespace

QQuickItem *KeyboardFocus::nextStop(QQuickItem *item, bool back)
{
    if (!item)
        return nullptr;
    // A list's current row holds the focus for its list, which is the stop.
    if (back && !item->activeFocusOnTab()) {
        if (QQuickItem *stop = stopOf(item))
            item = stop;
    }
    QQuickItem *to = back ? previousStop(item) : item->nextItemInFocusChain(true);
    // A list makes only the rows on screen, in no set order among its
    // children: the chain through its rows is the rows' order, each row's
    // stops in turn, the list scrolled to each row as it is reached. Tab
    // goes from the list itself to its current row (or its first), and on
    // from its last row's last stop out of the list; Shift+Tab retraces it.
    // A walk that finds no stop in the rows leaves the list where it was.
    const RowPlace from = rowOf(item);
    if (from.view && from.row && (from.row == item || from.row->isAncestorOf(item))) {
        const bool staysInRow = back ? within(to, from.row) : (to && from.row->isAncestorOf(to));
        if (staysInRow && to != item)
            return to;
        if (QQuickItem *stop = rowStopFrom(from.view, from.index + (back ? -1 : 1), back))
            return stop;
        if (back)
            return takesTab(from.view) ? from.view : stopBefore(from.view);
        return stopAfter(from.view);
    }
    const RowPlace into = rowOf(to);
    if (into.view && !within(item, into.view)) {
        // Into a list from before it or from after it.
        if (QQuickItem *stop = rowStopFrom(into.view, back ? rowCount(into.view) - 1 : firstChainRow(into.view), back))
            return stop;
        if (back)
            return takesTab(into.view) ? into.view : stopBefore(into.view);
        return stopAfter(into.view);
    }
    if (into.view && item == into.view && !back) {
        if (QQuickItem *stop = rowStopFrom(into.view, firstChainRow(into.view), false))
            return stop;
        return stopAfter(into.view);
    }
    return to;
}

namespace {

class TabChainFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (others != Qt::NoModifier || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        QQuickItem *focused = static_cast<QQuickWindow *>(watched)->activeFocusItem();
        if (!focused)
            return false;
        // A focused item outside the chain (given the focus by a click) is
        // left to Qt's own walk.
        QQuickItem *to = KeyboardFocus::nextStop(focused, back);
        if (!to || to == focused)
            return false;
        KeyboardFocus::focusStop(to, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
};

// Scrolls every flickable around the item, innermost first, by no more than
// it takes to show the item with `margin` to spare, never past the content's
// ends; an item taller than the view shows its top.
void revealInFlickables(QQuickItem *item, qreal margin)
{
    for (QQuickItem *content = item ? item->parentItem() : nullptr; content; content = content->parentItem()) {
        QQuickItem *flick = content->parentItem();
        if (!flick || !flick->inherits("QQuickFlickable")
            || flick->property("contentItem").value<QQuickItem *>() != content)
            continue;
        const qreal height = flick->height();
        if (height <= 0)
            continue;
        const qreal contentY = flick->property("contentY").toReal();
        const qreal originY = flick->property("originY").toReal();
        const qreal lowest = originY - flick->property("topMargin").toReal();
        const qreal highest = std::max(lowest, originY + flick->property("contentHeight").toReal()
                                                   + flick->property("bottomMargin").toReal() - height);
        // In the content's coordinates, which are contentY's.
        const QRectF shown = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal spare = std::min(margin, std::max<qreal>(0, (height - shown.height()) / 2));
        qreal to = contentY;
        if (shown.bottom() + spare > contentY + height)
            to = shown.bottom() + spare - height;
        if (shown.top() - spare < to)
            to = shown.top() - spare;
        to = std::clamp(to, lowest, highest);
        if (!qFuzzyCompare(to + 1, contentY + 1))
            flick->setProperty("contentY", to);
    }
}

class FocusInView : public QObject {
public:
    explicit FocusInView(QQuickWindow *window) : QObject(window), m_window(window)
    {
        // A Tab stop only: a list's row that holds the focus for its list
        // is placed by its list, which keeps where the user scrolled it.
        connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
            QQuickItem *item = m_window->activeFocusItem();
            if (item && item->isVisible() && item->activeFocusOnTab())
                revealInFlickables(item, 8);
        });
    }

private:
    QQuickWindow *m_window;
};

// The popup an item is shown in: the overlay's child that holds it (a
// popup's own item); null for the window's content.
QQuickItem *popupOf(QQuickItem *item)
{
    for (; item && item->parentItem(); item = item->parentItem()) {
        if (item->parentItem()->inherits("QQuickOverlay"))
            return item;
    }
    return nullptr;
}

bool showsRing(const QQuickItem *item)
{
    return item && item->property("visualFocus").toBool();
}

class RingKeeper : public QObject {
public:
    explicit RingKeeper(QQuickWindow *window) : QObject(window), m_window(window)
    {
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &RingKeeper::focusMoved);
    }

private:
    void focusMoved()
    {
        QQuickItem *now = m_window->activeFocusItem();
        QQuickItem *into = popupOf(now);
        if (m_focused && m_ring && into && into != popupOf(m_focused) && !m_openers.contains(m_focused))
            m_openers.append(m_focused);
        m_openers.removeAll(nullptr);
        if (now && m_openers.removeAll(now) > 0 && now->property("focusReason").toInt() == Qt::PopupFocusReason)
            now->setProperty("focusReason", QVariant::fromValue(Qt::TabFocusReason));
        m_focused = now;
        m_ring = showsRing(now);
    }

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_focused;
    bool m_ring = false;
    // The controls a popup took the focus from while their ring showed.
    QList<QPointer<QQuickItem>> m_openers;
};

} // namespace

void KeyboardFocus::followOneTabChain(QQuickWindow *window)
{
    if (window)
        window->installEventFilter(new TabChainFilter(window));
}

void KeyboardFocus::keepFocusInView(QQuickWindow *window)
{
    if (window)
        new FocusInView(window);
}

void KeyboardFocus::revealItem(QQuickItem *item)
{
    revealInFlickables(item, 8);
}

void KeyboardFocus::keepRingsThroughPopups(QQuickWindow *window)
{
    if (window)
        new RingKeeper(window);
}

} // namespace qm
