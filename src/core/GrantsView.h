#pragma once

#include "Grant.h"

#include <QtGlobal>

namespace qm {

// Grants read where their owner keeps them, in a plain list or as shared
// records, so a reader of every grant needs no copy of them. Holds a
// reference: it must not outlive the list it was made from.
class GrantsView {
public:
    // Any list with size() and at(i) giving a grant.
    template <typename List>
    GrantsView(const List &list) // NOLINT(google-explicit-constructor): a view stands in for its list
        : m_list(&list)
        , m_size(list.size())
        , m_at([](const void *of, qsizetype i) -> const Grant & { return static_cast<const List *>(of)->at(i); })
    {
    }

    qsizetype size() const { return m_size; }
    const Grant &at(qsizetype i) const { return m_at(m_list, i); }

private:
    const void *m_list;
    qsizetype m_size;
    const Grant &(*m_at)(const void *, qsizetype);
};

} // namespace qm
