#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qm {

// How the published objects hand optional texts and sets to QML: a string or
// null, and a sorted list.

inline QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

inline std::optional<QString> textFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

inline QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// Stores a value and announces it when it changed.
template <typename Object, typename T, typename Signal>
void assignAndNotify(Object *object, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(object->*signal)();
}

} // namespace qm
