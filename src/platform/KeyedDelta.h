#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace qm {

// What one running copy changed in a keyed list (a map from texts, or a set
// of texts as a map whose values say nothing) since it last read it: the
// members it added or gave another value, and those it removed. Laid over the
// list as another copy may have stored it since, it keeps that copy's
// changes to every other member; a member both changed takes the later write.
template <typename Value>
class KeyedDelta {
public:
    static KeyedDelta between(const QHash<QString, Value> &before, const QHash<QString, Value> &after)
    {
        KeyedDelta delta;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto old = before.constFind(it.key());
            if (old == before.cend() || !(old.value() == it.value()))
                delta.m_put.insert(it.key(), it.value());
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()))
                delta.m_removed.insert(it.key());
        }
        return delta;
    }

    // Between two sets of texts, as maps whose values say nothing.
    static KeyedDelta betweenSets(const QSet<QString> &before, const QSet<QString> &after)
    {
        const auto members = [](const QSet<QString> &texts) {
            QHash<QString, Value> map;
            for (const QString &text : texts)
                map.insert(text, Value{true});
            return map;
        };
        return between(members(before), members(after));
    }

    bool isEmpty() const { return m_put.isEmpty() && m_removed.isEmpty(); }

    // This change and then `later`, as one: laid over a list, the same as
    // laying the two over it in turn.
    KeyedDelta then(const KeyedDelta &later) const
    {
        KeyedDelta joined = *this;
        for (const QString &key : later.m_removed) {
            joined.m_put.remove(key);
            joined.m_removed.insert(key);
        }
        for (auto it = later.m_put.cbegin(); it != later.m_put.cend(); ++it) {
            joined.m_removed.remove(it.key());
            joined.m_put.insert(it.key(), it.value());
        }
        return joined;
    }

    void applyTo(QHash<QString, Value> &stored) const
    {
        for (const QString &key : m_removed)
            stored.remove(key);
        for (auto it = m_put.cbegin(); it != m_put.cend(); ++it)
            stored.insert(it.key(), it.value());
    }

private:
    QHash<QString, Value> m_put;
    QSet<QString> m_removed;
};

} // namespace qm
