#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace qm {

// Moving the keyboard focus into an area of the window (a pane, the detail
// view): the area's own remembered focus if that is a control, else the
// area's first control that takes Tab.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // False when the area holds nothing that can take the focus.
    Q_INVOKABLE static bool enter(QQuickItem *area);
};

} // namespace qm
