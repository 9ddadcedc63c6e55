#include "WindowState.h"

#include "AppModel.h"

#include <QDir>

namespace qm {

WindowState::WindowState(QObject *parent) : QObject(parent) {}

QObject *WindowState::model() const
{
    return m_model.data();
}

void WindowState::setModel(QObject *model)
{
    auto *appModel = qobject_cast<AppModel *>(model);
    if (appModel == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = appModel;
    if (m_model) {
        connect(m_model, &AppModel::resultChanged, this, &WindowState::refreshIssues);
        connect(m_model, &AppModel::journalErrorChanged, this, &WindowState::issuesChanged);
        connect(m_model, &AppModel::snapshotErrorChanged, this, &WindowState::issuesChanged);
        connect(m_model, &AppModel::pendingActionChanged, this, &WindowState::pendingActionChanged);
        connect(m_model, &AppModel::isResettingChanged, this, &WindowState::pendingActionChanged);
        m_sections.setSections(Sidebar::visibleCases(m_model->config()));
    } else {
        m_sections.setSections({});
    }
    emit modelChanged();
    refreshIssues();
    emit pendingActionChanged();
}

bool WindowState::appStoreMode() const
{
    return m_model && m_model->config().appStoreMode;
}

bool WindowState::extensionsEnabled() const
{
    return m_model && m_model->config().extensionsEnabled;
}

void WindowState::refreshIssues()
{
    const QList<ScanIssue> issues = m_model ? m_model->appWideIssues() : QList<ScanIssue>();
    m_issues.setSummaries(IssueSummaries::summarize(issues));
    m_hasAccessIssue = IssueSummaries::hasAccessIssue(issues);
    emit issuesChanged();
}

bool WindowState::showIssueBar() const
{
    if (!m_model)
        return false;
    return !m_model->appWideIssues().isEmpty() || m_model->journalError().has_value()
        || m_model->snapshotError().has_value();
}

bool WindowState::showFullDiskAccessState() const
{
    return m_model && m_model->shouldShowFullDiskAccessState();
}

bool WindowState::resultHasIssues() const
{
    return m_model && !m_model->result().issues.isEmpty();
}

bool WindowState::hasPendingAction() const
{
    return m_model && m_model->pendingAction().has_value();
}

QString WindowState::pendingTitle() const
{
    return hasPendingAction() ? m_model->pendingAction()->title() : QString();
}

QString WindowState::pendingMessage() const
{
    return hasPendingAction() ? m_model->pendingAction()->message() : QString();
}

QString WindowState::pendingConfirmTitle() const
{
    if (pendingBusy())
        return QStringLiteral("Disabling\u2026");
    return hasPendingAction() ? m_model->pendingAction()->confirmTitle() : QString();
}

bool WindowState::pendingBusy() const
{
    return hasPendingAction() && m_model->isResetting();
}

void WindowState::selectSection(const QString &section)
{
    if (!m_model || section.isEmpty() || section == Sidebar::rawValue(m_model->viewMode()))
        return;
    const auto item = Sidebar::fromRawValue(section);
    if (item)
        m_model->setViewMode(*item);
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
