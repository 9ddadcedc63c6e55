#include "KeyboardFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace qm {

bool KeyboardFocus::enter(QQuickItem *area)
{
    if (!area || !area->window() || !area->isVisible())
        return false;
    area->forceActiveFocus(Qt::TabFocusReason);
    // The remembered focus may rest on a part of a control (a list's row).
    for (const QQuickItem *item = area->window()->activeFocusItem(); item; item = item->parentItem()) {
        if (item->activeFocusOnTab())
            return item == area || area->isAncestorOf(item);
        if (item == area)
            break;
    }
    QQuickItem *next = area->nextItemInFocusChain(true);
    if (!next || !area->isAncestorOf(next))
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

} // namespace qm
