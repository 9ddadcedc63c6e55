#include "WindowState.h"

#include "AppModel.h"
#include "Baseline.h"

#include <QDir>

namespace qm {

WindowState::WindowState(QObject *parent) : ModelFollower(parent) {}

void WindowState::connectModel(AppModel &model)
{
    connect(model.scan(), &ScanState::resultChanged, this, &WindowState::refreshIssues);
    connect(model.journal(), &Journal::journalErrorChanged, this, &WindowState::issuesChanged);
    connect(model.baseline(), &Baseline::snapshotErrorChanged, this, &WindowState::issuesChanged);
    connect(model.settings(), &AppSettings::settingsErrorChanged, this, &WindowState::issuesChanged);
}

void WindowState::modelReplaced()
{
    m_sections.setSections(appModel() ? Sidebar::visibleCases(appModel()->config()) : QList<SidebarItem>{});
    refreshIssues();
}

bool WindowState::appStoreMode() const
{
    return appModel() && appModel()->config().appStoreMode;
}

bool WindowState::extensionsEnabled() const
{
    return appModel() && appModel()->config().extensionsEnabled;
}

void WindowState::refreshIssues()
{
    const QList<ScanIssue> issues = appModel() ? appModel()->scan()->appWideIssues() : QList<ScanIssue>();
    m_issues.setSummaries(IssueSummaries::summarize(issues));
    m_hasAccessIssue = IssueSummaries::hasAccessIssue(issues);
    emit issuesChanged();
}

bool WindowState::showIssueBar() const
{
    if (!appModel())
        return false;
    return !appModel()->scan()->appWideIssues().isEmpty() || appModel()->journal()->journalError().has_value()
        || appModel()->baseline()->snapshotError().has_value() || appModel()->settings()->settingsError().has_value();
}

bool WindowState::showFullDiskAccessState() const
{
    return appModel() && appModel()->scan()->shouldShowFullDiskAccessState();
}

bool WindowState::resultHasIssues() const
{
    return appModel() && !appModel()->scan()->result().issues.isEmpty();
}

void WindowState::selectSection(const QString &section)
{
    if (!appModel() || section.isEmpty() || section == Sidebar::rawValue(appModel()->selection()->viewMode()))
        return;
    const auto item = Sidebar::fromRawValue(section);
    if (item)
        appModel()->selection()->setViewMode(*item);
}

QUrl WindowState::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool WindowState::isSearchable(const QString &section)
{
    static const QStringList searchable{QStringLiteral("apps"), QStringLiteral("permissions"),
                                        QStringLiteral("recentChanges"), QStringLiteral("needsAttention"),
                                        QStringLiteral("highRisk")};
    return searchable.contains(section);
}

} // namespace qm
