/*
 * Fills the sidebar's model from the selection and keeps the edition's switches, announcing only
 * real changes.
 */
#include "WindowState.h"

#include <QDir>

namespace qm {

void WindowState::setSelection(Selection *selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    // Copied when the selection is set, before the signal, so listeners find the rows ready; a
    // null selection empties them.
    m_sections.setSections(selection ? selection->shownSections() : QList<SidebarItem>{});
    emit sourcesChanged();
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

QUrl WindowState::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool WindowState::isSearchable(SidebarItem section)
{
    return Sidebar::isSearchable(section);
}

} // namespace qm
