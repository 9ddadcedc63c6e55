#include "WindowState.h"

#include "AppModel.h"

#include <QDir>

namespace qm {

WindowState::WindowState(QObject *parent) : ModelFollower(parent) {}

void WindowState::connectModel(AppModel &model)
{
    connect(&model, &AppModel::resultChanged, this, &WindowState::refreshIssues);
    connect(&model, &AppModel::journalErrorChanged, this, &WindowState::issuesChanged);
    connect(&model, &AppModel::snapshotErrorChanged, this, &WindowState::issuesChanged);
    connect(&model, &AppModel::settingsErrorChanged, this, &WindowState::issuesChanged);
    connect(model.grantActions(), &GrantActions::pendingActionChanged, this, &WindowState::pendingActionChanged);
    connect(model.grantActions(), &GrantActions::isResettingChanged, this, &WindowState::pendingActionChanged);
}

void WindowState::modelReplaced()
{
    m_sections.setSections(appModel() ? Sidebar::visibleCases(appModel()->config()) : QList<SidebarItem>{});
    refreshIssues();
    emit pendingActionChanged();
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
    const QList<ScanIssue> issues = appModel() ? appModel()->appWideIssues() : QList<ScanIssue>();
    m_issues.setSummaries(IssueSummaries::summarize(issues));
    m_hasAccessIssue = IssueSummaries::hasAccessIssue(issues);
    emit issuesChanged();
}

bool WindowState::showIssueBar() const
{
    if (!appModel())
        return false;
    return !appModel()->appWideIssues().isEmpty() || appModel()->journalError().has_value()
        || appModel()->snapshotError().has_value() || appModel()->settingsError().has_value();
}

bool WindowState::showFullDiskAccessState() const
{
    return appModel() && appModel()->shouldShowFullDiskAccessState();
}

bool WindowState::resultHasIssues() const
{
    return appModel() && !appModel()->result().issues.isEmpty();
}

bool WindowState::hasPendingAction() const
{
    return appModel() && appModel()->pendingAction().has_value();
}

QString WindowState::pendingTitle() const
{
    return hasPendingAction() ? appModel()->pendingAction()->title() : QString();
}

QString WindowState::pendingMessage() const
{
    return hasPendingAction() ? appModel()->pendingAction()->message() : QString();
}

QString WindowState::pendingConfirmTitle() const
{
    if (pendingBusy())
        return QStringLiteral("Disabling\u2026");
    return hasPendingAction() ? appModel()->pendingAction()->confirmTitle() : QString();
}

bool WindowState::pendingBusy() const
{
    return hasPendingAction() && appModel()->grantActions()->isResetting();
}

void WindowState::selectSection(const QString &section)
{
    if (!appModel() || section.isEmpty() || section == Sidebar::rawValue(appModel()->viewMode()))
        return;
    const auto item = Sidebar::fromRawValue(section);
    if (item)
        appModel()->setViewMode(*item);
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
