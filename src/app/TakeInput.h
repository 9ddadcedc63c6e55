#pragma once

#include <QObject>
#include <QPointer>

namespace qm {

// A QML helper's typed input: `field` takes `input` in place of what it held,
// and `receiver` lets go of every signal of the old one. False when `input`
// is what it held already; otherwise the caller connects the new one.
template <typename Object>
bool takeInput(QObject *receiver, QPointer<Object> &field, Object *input)
{
    if (field == input)
        return false;
    if (field)
        QObject::disconnect(field, nullptr, receiver, nullptr);
    field = input;
    return true;
}

} // namespace qm
