#pragma once

#include "GrantListModel.h"
#include "PermissionGroup.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qm {

// The Permissions section's choice: the service key its list highlights
// (the stored one, else the first permission of the unfiltered groups) and
// the group the detail pane shows for it, with the rows of its grants.
class SelectedPermission : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString listKey READ listKey NOTIFY changed)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString service READ service NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString riskBand READ riskBand NOTIFY changed)
    Q_PROPERTY(int grantCount READ grantCount NOTIFY changed)
    // "1 app with this permission", "2 apps with this permission".
    Q_PROPERTY(QString holdersHeading READ holdersHeading NOTIFY changed)
    Q_PROPERTY(qm::KeyedListModel *grants READ grants CONSTANT)

public:
    explicit SelectedPermission(QObject *parent = nullptr);

    // Empty when there is no key at all.
    const QString &listKey() const { return m_listKey; }
    bool hasGroup() const { return m_group.has_value(); }
    const std::optional<PermissionGroup> &group() const { return m_group; }
    QString service() const { return m_group ? m_group->id : QString(); }
    QString displayName() const { return m_group ? m_group->displayName : QString(); }
    QString explanation() const { return m_group ? m_group->explanation : QString(); }
    QString riskBand() const;
    int grantCount() const { return m_group ? int(m_group->grants.size()) : 0; }
    QString holdersHeading() const;
    GrantListModel *grants() { return &m_grants; }

    void set(const std::optional<QString> &listKey, const std::optional<PermissionGroup> &group,
             QList<GrantRow> grantRows);

signals:
    void changed();

private:
    QString m_listKey;
    std::optional<PermissionGroup> m_group;
    GrantListModel m_grants;
};

} // namespace qm
