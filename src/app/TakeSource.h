#pragma once

#include <QObject>
#include <QPointer>

namespace qm {

// A QML helper's typed source, an object it reads: `field` takes `source` in
// place of what it held, and `receiver` lets go of every signal of the old
// one. False when `source` is what it held already; otherwise the caller
// connects the new one.
template <typename Object>
bool takeSource(QObject *receiver, QPointer<Object> &field, Object *source)
{
    if (field == source)
        return false;
    if (field)
        QObject::disconnect(field, nullptr, receiver, nullptr);
    field = source;
    return true;
}

} // namespace qm
