/*
 * Keeps the window's navigation state on one object, so QML bindings and C++ callers read and
 * change the same values. Changes run through the setters, which pair each stored value with its
 * own notify signal. A section change is the one compound step: setViewMode stores the section,
 * puts the advanced sheet away, applies the section's preselection and announces the assignment
 * last. The show calls set their target first and then switch section, so listeners to the switch
 * find the target in place.
 */
#include "Selection.h"

#include "QmlValues.h"
#include "ShownGrants.h"

namespace qm {

// The initial section is read from the member, since the parameter has been moved from by then;
// this relies on m_shownSections being declared before m_viewMode. With an empty list the section
// is apps, and setViewMode refuses every later change.
Selection::Selection(QList<SidebarItem> shownSections, QObject *parent, Preselections preselections)
    : QObject(parent),
      m_shownSections(std::move(shownSections)),
      m_viewMode(m_shownSections.isEmpty() ? SidebarItem::apps : m_shownSections.first()),
      m_preselections(std::move(preselections))
{
    preselect(m_viewMode);
}

void Selection::setViewMode(SidebarItem mode)
{
    // The window has no pane for a section the edition leaves out.
    if (!m_shownSections.contains(mode))
        return;
    assignAndNotify(this, m_viewMode, mode, &Selection::viewModeChanged);
    // The advanced settings sheet belongs to the Settings pane: leaving the
    // section puts it away.
    if (m_viewMode != SidebarItem::settings)
        setIsShowingAdvanced(false);
    // Before the signal below, so that its listeners see the section's picks already made. Read
    // from the member, not from `mode`: a viewModeChanged handler may have switched the section
    // again.
    preselect(m_viewMode);
    emit viewModeAssigned();
}

// Fields left unset keep the current pick: with only appKey given, the search is emptied and the
// app picked, while the permission, grant and trusted app stay as they were.
void Selection::preselect(SidebarItem section)
{
    const auto it = m_preselections.constFind(section);
    if (it == m_preselections.cend())
        return;
    setSearchText(QString());
    if (it->appKey)
        setSelectedAppKey(it->appKey);
    if (it->permissionService)
        setSelectedPermissionService(it->permissionService);
    if (it->grantID)
        setSelectedGrantID(it->grantID);
    if (it->trustedAppKey)
        setSelectedTrustedAppKey(it->trustedAppKey);
}

void Selection::selectSection(SidebarItem section)
{
    // Going on to setViewMode for the current section would apply its preselection again, emptying
    // the search text.
    if (section != m_viewMode)
        setViewMode(section);
}

void Selection::setSelectedGrantID(const std::optional<QString> &id)
{
    assignAndNotify(this, m_selectedGrantID, id, &Selection::selectedGrantIDChanged);
}

void Selection::followScan(const ShownGrants &shown)
{
    // Only the grant pick is checked against the scan; the app, permission and trusted app picks
    // are kept.
    if (m_selectedGrantID && !shown.displayedGrant(*m_selectedGrantID))
        setSelectedGrantID(std::nullopt);
}

void Selection::setSelectedAppKey(const std::optional<QString> &key)
{
    assignAndNotify(this, m_selectedAppKey, key, &Selection::selectedAppKeyChanged);
}

void Selection::setSelectedPermissionService(const std::optional<QString> &service)
{
    assignAndNotify(this, m_selectedPermissionService, service, &Selection::selectedPermissionServiceChanged);
}

void Selection::setSelectedTrustedAppKey(const std::optional<QString> &key)
{
    assignAndNotify(this, m_selectedTrustedAppKey, key, &Selection::selectedTrustedAppKeyChanged);
}

void Selection::setSearchText(const QString &text)
{
    assignAndNotify(this, m_searchText, text, &Selection::searchTextChanged);
}

void Selection::setAppsHighRiskOnly(bool value)
{
    assignAndNotify(this, m_appsHighRiskOnly, value, &Selection::appsHighRiskOnlyChanged);
}

// QML can only read the filter and the sort, as their properties have no WRITE; they change
// through these C++ setters.
void Selection::setSelectedFilter(GrantFilter filter)
{
    assignAndNotify(this, m_selectedFilter, filter, &Selection::selectedFilterChanged);
}

void Selection::setSelectedSort(GrantSort sort)
{
    assignAndNotify(this, m_selectedSort, sort, &Selection::selectedSortChanged);
}

void Selection::setIsShowingOnboarding(bool value)
{
    assignAndNotify(this, m_isShowingOnboarding, value, &Selection::isShowingOnboardingChanged);
}

void Selection::setIsShowingCleanupHelp(bool value)
{
    assignAndNotify(this, m_isShowingCleanupHelp, value, &Selection::isShowingCleanupHelpChanged);
}

void Selection::setIsShowingCoverage(bool value)
{
    assignAndNotify(this, m_isShowingCoverage, value, &Selection::isShowingCoverageChanged);
}

void Selection::setIsShowingAdvanced(bool value)
{
    assignAndNotify(this, m_isShowingAdvanced, value, &Selection::isShowingAdvancedChanged);
}

QVariant Selection::selectedGrantIDVariant() const { return optionalText(m_selectedGrantID); }
void Selection::setSelectedGrantIDVariant(const QVariant &value) { setSelectedGrantID(textFromVariant(value)); }
QVariant Selection::selectedAppKeyVariant() const { return optionalText(m_selectedAppKey); }
void Selection::setSelectedAppKeyVariant(const QVariant &value) { setSelectedAppKey(textFromVariant(value)); }
QVariant Selection::selectedPermissionServiceVariant() const { return optionalText(m_selectedPermissionService); }
void Selection::setSelectedPermissionServiceVariant(const QVariant &value) { setSelectedPermissionService(textFromVariant(value)); }
QVariant Selection::selectedTrustedAppKeyVariant() const { return optionalText(m_selectedTrustedAppKey); }
void Selection::setSelectedTrustedAppKeyVariant(const QVariant &value) { setSelectedTrustedAppKey(textFromVariant(value)); }

void Selection::showPermission(const QString &service)
{
    setSelectedPermissionService(service);
    setViewMode(SidebarItem::permissions);
}

void Selection::showApp(const QString &appKey)
{
    setSelectedAppKey(appKey);
    setViewMode(SidebarItem::apps);
}

void Selection::completeOnboarding()
{
    // Directly connected listeners run while the welcome still counts as showing.
    emit onboardingCompleted();
    setIsShowingOnboarding(false);
}

void Selection::showOnboarding()
{
    setIsShowingOnboarding(true);
}

void Selection::showCleanupHelp()
{
    setIsShowingCleanupHelp(true);
}

void Selection::showCoverage()
{
    setIsShowingCoverage(true);
}

void Selection::showSetting(FocusableSetting setting)
{
    if (m_settingToFocus != setting) {
        m_settingToFocus = setting;
        emit settingToFocusChanged();
    }
    setViewMode(SidebarItem::settings);
}

void Selection::settingFocused()
{
    if (m_settingToFocus == FocusableSetting::none)
        return;
    // Back to none, so that asking for the same setting again counts as a change: show, focus,
    // show emits settingToFocusChanged three times, whereas two shows in a row emit it once.
    m_settingToFocus = FocusableSetting::none;
    emit settingToFocusChanged();
}

} // namespace qm
