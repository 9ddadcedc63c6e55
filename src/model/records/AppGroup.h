#pragma once

#include "Grant.h"
#include "SharedGrant.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace qm {

// One app with the grants it holds.
struct AppGroup {
    QString id; // the app key
    QString name;
    QString identifier;
    std::optional<QString> path;
    SharedGrants granted;
    SharedGrants denied;
    // The name is the bundle identifier or the path (see AppIdentity).
    bool nameIsIdentifier = false;

    // Band of the largest granted rank; low when nothing is granted.
    RiskBand highestRiskBand() const;
    bool hasHighRisk() const;

    bool operator==(const AppGroup &) const = default;
};

// An app group held by list rows: a row is copied with one reference rather
// than one per text and list of its group, which a list of thousands of rows
// filtered at every keystroke would otherwise touch one by one.
class SharedAppGroup {
public:
    SharedAppGroup()
        : m_group(none())
    {
    }
    SharedAppGroup(AppGroup group)
        : m_group(std::make_shared<const AppGroup>(std::move(group)))
    {
    }

    const AppGroup &operator*() const { return *m_group; }
    const AppGroup *operator->() const { return m_group.get(); }

    bool operator==(const SharedAppGroup &other) const { return m_group == other.m_group || *m_group == *other.m_group; }

private:
    static const std::shared_ptr<const AppGroup> &none()
    {
        static const std::shared_ptr<const AppGroup> empty = std::make_shared<const AppGroup>();
        return empty;
    }

    std::shared_ptr<const AppGroup> m_group;
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::SharedAppGroup, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::AppGroup, Q_RELOCATABLE_TYPE);
