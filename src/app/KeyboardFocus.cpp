#include "KeyboardFocus.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace qm {

bool KeyboardFocus::enter(QQuickItem *area)
{
    if (!area || !area->window() || !area->isVisible())
        return false;
    area->forceActiveFocus(Qt::TabFocusReason);
    // The remembered focus may rest on a part of a control (a list's row).
    if (const QQuickItem *stop = stopOf(area->window()->activeFocusItem())) {
        if (stop == area || area->isAncestorOf(stop))
            return true;
    }
    QQuickItem *next = area->nextItemInFocusChain(true);
    if (!next || !area->isAncestorOf(next))
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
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
        QQuickItem *to = back ? KeyboardFocus::previousStop(focused) : focused->nextItemInFocusChain(true);
        if (!to || to == focused)
            return false;
        KeyboardFocus::focusStop(to, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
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

void KeyboardFocus::keepRingsThroughPopups(QQuickWindow *window)
{
    if (window)
        new RingKeeper(window);
}

} // namespace qm
