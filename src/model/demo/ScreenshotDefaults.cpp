/*
 * Answers reads from the replaced values first and from the user's settings only when the key has
 * no replacement. A replaced value that does not fit the asked type does not fall through to the
 * user's value.
 */
#include "ScreenshotDefaults.h"

#include <utility>

namespace qm {

ScreenshotDefaults::ScreenshotDefaults(std::shared_ptr<const UserDefaults> user, QVariantMap replaced)
    : m_user(std::move(user)), m_replaced(std::move(replaced))
{
    setReadOnly(true);
}

bool ScreenshotDefaults::boolForKey(const QString &key) const
{
    if (const auto it = m_replaced.constFind(key); it != m_replaced.cend())
        return boolFromValue(*it);
    // Without user settings, a key that has no replacement reads as false.
    return m_user && m_user->boolForKey(key);
}

std::optional<QByteArray> ScreenshotDefaults::dataForKey(const QString &key) const
{
    if (const auto it = m_replaced.constFind(key); it != m_replaced.cend()) {
        // The type must match exactly, since toByteArray() would also convert a text.
        if (it->metaType().id() != QMetaType::QByteArray)
            return std::nullopt;
        return it->toByteArray();
    }
    return m_user ? m_user->dataForKey(key) : std::nullopt;
}

std::optional<QVariantList> ScreenshotDefaults::arrayForKey(const QString &key) const
{
    if (const auto it = m_replaced.constFind(key); it != m_replaced.cend()) {
        // A QStringList is a different type and gives nothing here, though toList() would convert
        // it.
        if (it->metaType().id() != QMetaType::QVariantList)
            return std::nullopt;
        return it->toList();
    }
    return m_user ? m_user->arrayForKey(key) : std::nullopt;
}

std::optional<QStringList> ScreenshotDefaults::stringArrayForKey(const QString &key) const
{
    if (const auto it = m_replaced.constFind(key); it != m_replaced.cend())
        return stringsFromValue(*it);
    return m_user ? m_user->stringArrayForKey(key) : std::nullopt;
}

} // namespace qm
