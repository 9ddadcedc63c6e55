#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

#include <compare>
#include <iterator>
#include <memory>
#include <utility>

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
        : m_block(std::make_shared<const Block>(Block{QList<Grant>{std::move(grant)}}))
    {
    }

    // Each of these grants, all sharing the list (no grant is copied).
    static QList<SharedGrant> of(const QList<Grant> &grants)
    {
        const auto block = std::make_shared<const Block>(Block{grants});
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

    // Equal grants, quickly when they are the same one.
    bool operator==(const SharedGrant &other) const
    {
        return (m_block == other.m_block && m_index == other.m_index) || **this == *other;
    }

private:
    struct Block {
        QList<Grant> grants;
    };

    SharedGrant(std::shared_ptr<const Block> block, qsizetype index)
        : m_block(std::move(block))
        , m_index(index)
    {
    }

    static const std::shared_ptr<const Block> &empty()
    {
        static const std::shared_ptr<const Block> none = std::make_shared<const Block>(Block{QList<Grant>{Grant()}});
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
