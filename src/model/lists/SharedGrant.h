#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

#include <memory>

namespace qm {

// A grant held by the rows of several lists at once. It points into a list of
// grants that it keeps alive, so copying it costs a reference, and the lists
// of a scan's grants share that scan's very grants instead of copies.
class SharedGrant {
public:
    SharedGrant()
        : m_block(empty())
    {
    }
    // A grant in a list of its own.
    explicit SharedGrant(Grant grant)
        : m_block(std::make_shared<const Block>(QList<Grant>{std::move(grant)}))
    {
    }

    // Each of these grants, all sharing the list (no grant is copied).
    static QList<SharedGrant> of(const QList<Grant> &grants)
    {
        const auto block = std::make_shared<const Block>(grants);
        QList<SharedGrant> shared;
        shared.reserve(grants.size());
        for (qsizetype i = 0; i < grants.size(); ++i)
            shared.append(SharedGrant(block, i));
        return shared;
    }

    const Grant &operator*() const { return m_block->grants.at(m_index); }
    const Grant *operator->() const { return &m_block->grants.at(m_index); }
    // The grant's id and journal key, worked out once.
    const QString &id() const { return m_block->ids.at(m_index); }
    const QString &journalKey() const { return m_block->journalKeys.at(m_index); }

    // Equal grants, quickly when they are the same one.
    bool operator==(const SharedGrant &other) const
    {
        return (m_block == other.m_block && m_index == other.m_index) || **this == *other;
    }

private:
    struct Block {
        explicit Block(const QList<Grant> &held)
            : grants(held)
        {
            ids.reserve(grants.size());
            journalKeys.reserve(grants.size());
            for (const Grant &grant : grants) {
                ids.append(grant.id());
                journalKeys.append(grant.journalKey());
            }
        }
        QList<Grant> grants;
        QList<QString> ids;
        QList<QString> journalKeys;
    };

    SharedGrant(std::shared_ptr<const Block> block, qsizetype index)
        : m_block(std::move(block))
        , m_index(index)
    {
    }

    static const std::shared_ptr<const Block> &empty()
    {
        static const std::shared_ptr<const Block> none = std::make_shared<const Block>(QList<Grant>{Grant()});
        return none;
    }

    std::shared_ptr<const Block> m_block;
    qsizetype m_index = 0;
};

} // namespace qm
