#pragma once

#include "GrantListModel.h"
#include "PermissionGroup.h"
#include "RowContext.h"
#include "TurnLate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qm {

class RowContextSource;
class Selection;
class ShownGrants;

// What the permission pane shows: the list's key (the picked one, else the
// first permission's), the group looked up unsearched, and its rows.
struct PermissionDetailContent {
    std::optional<QString> key;
    std::optional<PermissionGroup> group;
    QList<GrantRow> rows;
};

PermissionDetailContent permissionDetailContent(const RowContext &context, const QList<PermissionGroup> &groups,
                                                std::optional<QString> key);

// The Permissions section's choice: the service key its list highlights
// (the stored one, else the first permission of the unfiltered groups) and
// the group the detail pane shows for it, with the rows of its grants. It
// follows the selection and the lists itself.
class SelectedPermission : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString listKey READ listKey NOTIFY changed)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString service READ service NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(qm::Risk::RiskBand riskBand READ riskBand NOTIFY changed)
    Q_PROPERTY(int grantCount READ grantCount NOTIFY changed)
    // "1 app with this permission", "2 apps with this permission".
    Q_PROPERTY(QString holdersHeading READ holdersHeading NOTIFY changed)
    Q_PROPERTY(qm::KeyedListModel *grants READ grants CONSTANT)

public:
    // What it reads: the selection names the permission, the scan holds the
    // groups, the source gives what the rows show.
    struct Sources {
        const Selection *selection = nullptr;
        const ShownGrants *shown = nullptr;
        const RowContextSource *rows = nullptr;
    };

    explicit SelectedPermission(Sources sources, QObject *parent = nullptr);

    // The pick changed: shown at the end of this turn of the event loop,
    // however many ask, so that the lists are made first.
    void followSelection();
    // The lists were made again: shown now.
    void followLists();

    // Empty when there is no key at all.
    const QString &listKey() const { return m_listKey; }
    bool hasGroup() const { return m_group.has_value(); }
    const std::optional<PermissionGroup> &group() const { return m_group; }
    QString service() const { return m_group ? m_group->id : QString(); }
    QString displayName() const { return m_group ? m_group->displayName : QString(); }
    QString explanation() const { return m_group ? m_group->explanation : QString(); }
    RiskBand riskBand() const;
    int grantCount() const { return m_group ? int(m_group->grants.size()) : 0; }
    QString holdersHeading() const;
    GrantListModel *grants() { return &m_grants; }

signals:
    void changed();

private:
    void update();
    void set(const std::optional<QString> &listKey, const std::optional<PermissionGroup> &group,
             QList<GrantRow> grantRows);

    Sources m_sources;
    TurnLate m_later{this, [this] { update(); }};
    QString m_listKey;
    std::optional<PermissionGroup> m_group;
    GrantListModel m_grants;
};

} // namespace qm
