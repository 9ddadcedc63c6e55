#include "WindowState.h"

#include <QDir>

namespace qm {

void WindowState::setSelection(Selection *selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    m_sections.setSections(selection ? selection->shownSections() : QList<SidebarItem>{});
    emit inputsChanged();
}

void WindowState::setActions(GrantActions *actions)
{
    if (actions == m_actions)
        return;
    if (m_actions)
        disconnect(m_actions, nullptr, this, nullptr);
    m_actions = actions;
    if (actions) {
        connect(actions, &GrantActions::pendingActionChanged, this, &WindowState::pendingActionChanged);
        connect(actions, &GrantActions::isResettingChanged, this, &WindowState::pendingActionChanged);
    }
    emit inputsChanged();
    emit pendingActionChanged();
}

void WindowState::setAppStoreMode(bool on)
{
    if (on == m_appStoreMode)
        return;
    m_appStoreMode = on;
    emit editionChanged();
}

void WindowState::setExtensionsEnabled(bool on)
{
    if (on == m_extensionsEnabled)
        return;
    m_extensionsEnabled = on;
    emit editionChanged();
}

bool WindowState::hasPendingAction() const
{
    return m_actions && m_actions->pendingAction().has_value();
}

QString WindowState::pendingTitle() const
{
    return hasPendingAction() ? m_actions->pendingAction()->title() : QString();
}

QString WindowState::pendingMessage() const
{
    return hasPendingAction() ? m_actions->pendingAction()->message() : QString();
}

QString WindowState::pendingConfirmTitle() const
{
    if (pendingBusy())
        return QStringLiteral("Disabling\u2026");
    return hasPendingAction() ? m_actions->pendingAction()->confirmTitle() : QString();
}

bool WindowState::pendingBusy() const
{
    return hasPendingAction() && m_actions->isResetting();
}

QUrl WindowState::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool WindowState::isSearchable(const QString &section)
{
    const auto item = Sidebar::fromRawValue(section);
    return item && Sidebar::isSearchable(*item);
}

} // namespace qm
