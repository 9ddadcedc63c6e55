#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

#include <atomic>
#include <compare>
#include <iterator>
#include <memory>
#include <utility>

namespace qm {

// Where the grants of a list sat in the list shared before it (the one
// numbered `previous`): the first `front` at the same places, the last `back`
// as many places from its end. A scan that found them equal to those took
// them over, so a row of the one is equal to the row of the other that it
// followed without a look at their fields.
struct GrantLineage {
    quint64 previous = 0;
    qsizetype front = 0;
    qsizetype back = 0;
    qsizetype previousSize = 0;
};

// A grant held by the rows of several lists at once. It points into a list of
// grants that it keeps alive, so copying it costs a reference, and the lists
// of a scan's grants share that scan's very grants instead of copies.
class SharedGrant {
public:
    using Lineage = GrantLineage;

    SharedGrant()
        : m_block(empty())
    {
    }
    // A grant in a list of its own.
    explicit SharedGrant(Grant grant)
        : m_block(std::make_shared<const Block>(Block{QList<Grant>{std::move(grant)}, nextSerial(), {}}))
    {
    }

    // Each of these grants, all sharing the list (no grant is copied). The
    // list gets a number of its own, given in `serial`.
    static QList<SharedGrant> of(const QList<Grant> &grants, const Lineage &lineage = {}, quint64 *serial = nullptr)
    {
        const auto block = std::make_shared<const Block>(Block{grants, nextSerial(), lineage});
        if (serial)
            *serial = block->serial;
        QList<SharedGrant> shared;
        shared.reserve(grants.size());
        for (qsizetype i = 0; i < grants.size(); ++i) {
            // The keys worked out here, before the shared grants can reach
            // another thread.
            block->grants.at(i).prepareKeys();
            shared.append(SharedGrant(block, i));
        }
        return shared;
    }

    const Grant &operator*() const { return m_block->grants.at(m_index); }
    const Grant *operator->() const { return &m_block->grants.at(m_index); }
    // The grant's id and journal key, as the grant keeps them.
    QString id() const { return (**this).id(); }
    QString journalKey() const { return (**this).journalKey(); }

    // Equal grants, quickly when they are the same one or one took the
    // other over.
    bool operator==(const SharedGrant &other) const
    {
        if (m_block == other.m_block) {
            if (m_index == other.m_index)
                return true;
        } else if (follows(*this, other) || follows(other, *this)) {
            return true;
        }
        return **this == *other;
    }

private:
    struct Block {
        QList<Grant> grants;
        quint64 serial = 0;
        Lineage lineage;
    };

    static quint64 nextSerial()
    {
        static std::atomic<quint64> last{0};
        return ++last;
    }

    // `later` sits where `earlier` sat in the list before its own.
    static bool follows(const SharedGrant &later, const SharedGrant &earlier)
    {
        const Lineage &lineage = later.m_block->lineage;
        if (lineage.previous == 0 || lineage.previous != earlier.m_block->serial
            || lineage.previousSize != earlier.m_block->grants.size())
            return false;
        if (later.m_index < lineage.front)
            return earlier.m_index == later.m_index;
        const qsizetype fromEnd = later.m_block->grants.size() - later.m_index;
        return fromEnd <= lineage.back && earlier.m_index == lineage.previousSize - fromEnd;
    }

    SharedGrant(std::shared_ptr<const Block> block, qsizetype index)
        : m_block(std::move(block))
        , m_index(index)
    {
    }

    static const std::shared_ptr<const Block> &empty()
    {
        static const std::shared_ptr<const Block> none =
            std::make_shared<const Block>(Block{QList<Grant>{Grant()}, nextSerial(), {}});
        return none;
    }

    std::shared_ptr<const Block> m_block;
    qsizetype m_index = 0;
};

// Grants held as shared records, read as grants: a list of them costs a
// reference per grant, however many lists hold the same one.
class SharedGrants {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Grant;
        using difference_type = qsizetype;
        using pointer = const Grant *;
        using reference = const Grant &;

        const_iterator() = default;
        explicit const_iterator(const SharedGrant *at)
            : m_at(at)
        {
        }
        reference operator*() const { return **m_at; }
        pointer operator->() const { return &**m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_at <=> b.m_at; }

    private:
        const SharedGrant *m_at = nullptr;
    };
    using iterator = const_iterator;

    SharedGrants() = default;
    SharedGrants(QList<SharedGrant> grants)
        : m_grants(std::move(grants))
    {
    }

    qsizetype size() const { return m_grants.size(); }
    bool isEmpty() const { return m_grants.isEmpty(); }
    const Grant &at(qsizetype i) const { return *m_grants.at(i); }
    const Grant &first() const { return *m_grants.first(); }
    const_iterator begin() const { return const_iterator(m_grants.constData()); }
    const_iterator end() const { return const_iterator(m_grants.constData() + m_grants.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void reserve(qsizetype size) { m_grants.reserve(size); }
    void append(SharedGrant grant) { m_grants.append(std::move(grant)); }
    // A grant of no list: it gets a list of its own.
    void append(Grant grant) { m_grants.append(SharedGrant(std::move(grant))); }

    // The records themselves, for rows that share them in turn.
    const QList<SharedGrant> &shared() const { return m_grants; }
    // Copies of the grants.
    QList<Grant> toList() const { return QList<Grant>(begin(), end()); }

    bool operator==(const SharedGrants &other) const { return m_grants == other.m_grants; }

private:
    QList<SharedGrant> m_grants;
};

} // namespace qm

// Neither points into itself: lists of them grow by moving their memory.
Q_DECLARE_TYPEINFO(qm::SharedGrant, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::SharedGrants, Q_RELOCATABLE_TYPE);
