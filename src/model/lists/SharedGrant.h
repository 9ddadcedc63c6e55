#pragma once

#include "Grant.h"

#include <memory>

namespace qm {

// A grant held by the rows of several lists at once. Copying it shares the
// grant instead of its dozen texts, so filtering a list of them and handing
// it to a list model costs a reference per row.
class SharedGrant {
public:
    SharedGrant()
        : m_grant(empty())
    {
    }
    explicit SharedGrant(Grant grant)
        : m_grant(std::make_shared<const Held>(std::move(grant)))
    {
    }

    const Grant &operator*() const { return m_grant->grant; }
    const Grant *operator->() const { return &m_grant->grant; }
    // The grant's id, worked out once.
    const QString &id() const { return m_grant->id; }

    // Equal grants, quickly when they are the same one.
    bool operator==(const SharedGrant &other) const
    {
        return m_grant == other.m_grant || m_grant->grant == other.m_grant->grant;
    }

private:
    struct Held {
        explicit Held(Grant held)
            : grant(std::move(held))
            , id(grant.id())
        {
        }
        Grant grant;
        QString id;
    };

    static const std::shared_ptr<const Held> &empty()
    {
        static const std::shared_ptr<const Held> none = std::make_shared<const Held>(Grant());
        return none;
    }

    std::shared_ptr<const Held> m_grant;
};

} // namespace qm
