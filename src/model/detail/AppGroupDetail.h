#pragma once

#include "AppGroup.h"
#include "RowContext.h"
#include "TurnLate.h"
#include "GrantListModel.h"
#include "InstalledExtension.h"
#include "InstalledExtensionListModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace qm {

class AppGroupListModel;
class RowContextSource;
class Selection;
class ShownGrants;

// What an app detail pane shows of one selected app: its facts, its grants
// in the pane's three sections (granted, turned off since the last review,
// refused), each a keyed list model, and its extensions. It follows the
// selection and the lists itself; a group shown again unchanged announces
// nothing, so a rescan leaves the pane as it is.
class AppGroupDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString appKey READ appKey NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The name is the app's bundle identifier or its path.
    Q_PROPERTY(bool nameIsIdentifier READ nameIsIdentifier NOTIFY changed)
    Q_PROPERTY(QString identifier READ identifier NOTIFY changed)
    // The bundle path, or null.
    Q_PROPERTY(QVariant path READ pathVariant NOTIFY changed)
    // Something is at the path, by the same path check as every list and pane.
    Q_PROPERTY(bool pathExists READ pathExists NOTIFY changed)
    // There is a group and no bundle for it: no path, or nothing at the path.
    Q_PROPERTY(bool isMissing READ isMissing NOTIFY changed)
    // A trust mark changes these alone: what reads only the rest is left as it is.
    Q_PROPERTY(bool isTrusted READ isTrusted NOTIFY trustChanged)
    Q_PROPERTY(bool isFullyTrusted READ isFullyTrusted NOTIFY trustChanged)
    // The app's extensions are still being looked for (the first extension
    // scan has not answered).
    Q_PROPERTY(bool extensionsPending READ extensionsPending NOTIFY changed)
    Q_PROPERTY(qm::KeyedListModel *granted READ granted CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *turnedOff READ turnedOff CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *refused READ refused CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *extensions READ extensions CONSTANT)

public:
    // Everything shown with a group, worked out by the model.
    struct Content {
        std::optional<AppGroup> group;
        // Something is at the group's path.
        bool pathExists = false;
        bool isTrusted = false;
        bool isFullyTrusted = false;
        bool extensionsPending = false;
        QList<GrantRow> granted;
        QList<GrantRow> turnedOff;
        QList<GrantRow> refused;
        QList<InstalledExtension> extensions;
    };

    // Which pick the pane shows: the Apps pane's, or the Trusted Apps pane's.
    enum class Pane { apps, trustedApps };

    // What it reads: the selection names the app, the scan holds the groups,
    // the source gives what the rows show; the Apps list's first row shows
    // when no app is picked (none for the trusted apps, whose first is
    // looked up among the groups).
    struct Sources {
        const Selection *selection = nullptr;
        const ShownGrants *shown = nullptr;
        const RowContextSource *rows = nullptr;
        const AppGroupListModel *listed = nullptr;
    };

    AppGroupDetail(Pane pane, Sources sources, QObject *parent = nullptr);

    // The pick or what its rows show changed: shown at the end of this turn
    // of the event loop, however many ask, so that the lists are made first.
    void followSelection();
    // The lists were made again: shown now.
    void followLists();
    // The lists were only filtered by the search again.
    void followSearch();

    bool hasGroup() const { return m_facts.hasGroup; }
    const QString &appKey() const { return m_facts.appKey; }
    const QString &name() const { return m_facts.name; }
    bool nameIsIdentifier() const { return m_facts.nameIsIdentifier; }
    const QString &identifier() const { return m_facts.identifier; }
    const std::optional<QString> &path() const { return m_facts.path; }
    bool pathExists() const { return m_facts.pathExists; }
    bool isMissing() const { return m_facts.hasGroup && !m_facts.pathExists; }
    bool isTrusted() const { return m_facts.isTrusted; }
    bool isFullyTrusted() const { return m_facts.isFullyTrusted; }
    bool extensionsPending() const { return m_facts.extensionsPending; }
    GrantListModel *granted() const { return m_granted; }
    GrantListModel *turnedOff() const { return m_turnedOff; }
    GrantListModel *refused() const { return m_refused; }
    InstalledExtensionListModel *extensions() const { return m_extensions; }

    // The extensions that belong to the group's app: by parent bundle
    // identifier, or by parent app path when the group has one; ordered by
    // type order, then identifier in plain text order.
    static QList<InstalledExtension> extensionsOf(const QList<InstalledExtension> &all, const AppGroup &group);
    // The Apps pane's group: the picked app, looked up unsearched so that one
    // the filters hide stays shown, else `firstListed`, the Apps list's first row.
    static std::optional<AppGroup> appShown(const QList<AppGroup> &groups, const std::optional<QString> &key,
                                            const std::optional<AppGroup> &firstListed);
    // The Trusted Apps pane's group: the picked app, else the first trusted one.
    static std::optional<AppGroup> trustedAppShown(const RowContext &context, const QList<AppGroup> &groups,
                                                   const std::optional<QString> &key);

signals:
    // Any fact but the trust marks changed.
    void changed();
    void trustChanged();

private:
    struct Facts {
        bool hasGroup = false;
        QString appKey;
        QString name;
        bool nameIsIdentifier = false;
        QString identifier;
        std::optional<QString> path;
        bool pathExists = false;
        bool isTrusted = false;
        bool isFullyTrusted = false;
        bool extensionsPending = false;

        bool operator==(const Facts &) const = default;
    };

    QVariant pathVariant() const { return m_facts.path ? QVariant(*m_facts.path) : QVariant(); }
    void update();
    // Shows this group and announces what changed.
    void show(const Content &content);

    Pane m_pane;
    Sources m_sources;
    TurnLate m_later{this, [this] { update(); }};
    Facts m_facts;
    GrantListModel *m_granted;
    GrantListModel *m_turnedOff;
    GrantListModel *m_refused;
    InstalledExtensionListModel *m_extensions;
};

// What an app detail pane shows with this group: its denied grants split
// into those turned off since the last review and those refused.
AppGroupDetail::Content appDetailContent(const RowContext &context, const std::optional<AppGroup> &group);

} // namespace qm
