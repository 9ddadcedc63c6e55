#pragma once

#include "FocusableSetting.h"
#include "GrantFilter.h"
#include "GrantSort.h"
#include "Preselection.h"
#include "SidebarItem.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace qm {

class ShownGrants;

// Where the user is in the window: the section, what is picked in each
// list, the search text and list filters, and which sheet is open.
class Selection : public QObject {
    Q_OBJECT
    // The section the window shows.
    Q_PROPERTY(qm::Sidebar::SidebarItem viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(QVariant selectedGrantID READ selectedGrantIDVariant WRITE setSelectedGrantIDVariant NOTIFY selectedGrantIDChanged)
    Q_PROPERTY(QVariant selectedAppKey READ selectedAppKeyVariant WRITE setSelectedAppKeyVariant NOTIFY selectedAppKeyChanged)
    Q_PROPERTY(QVariant selectedPermissionService READ selectedPermissionServiceVariant WRITE setSelectedPermissionServiceVariant NOTIFY selectedPermissionServiceChanged)
    Q_PROPERTY(QVariant selectedTrustedAppKey READ selectedTrustedAppKeyVariant WRITE setSelectedTrustedAppKeyVariant NOTIFY selectedTrustedAppKeyChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool appsHighRiskOnly READ appsHighRiskOnly WRITE setAppsHighRiskOnly NOTIFY appsHighRiskOnlyChanged)
    Q_PROPERTY(qm::GrantFilters::GrantFilter selectedFilter READ selectedFilter NOTIFY selectedFilterChanged)
    Q_PROPERTY(qm::GrantSorts::GrantSort selectedSort READ selectedSort NOTIFY selectedSortChanged)
    Q_PROPERTY(bool isShowingOnboarding READ isShowingOnboarding WRITE setIsShowingOnboarding NOTIFY isShowingOnboardingChanged)
    Q_PROPERTY(bool isShowingCleanupHelp READ isShowingCleanupHelp WRITE setIsShowingCleanupHelp NOTIFY isShowingCleanupHelpChanged)
    Q_PROPERTY(bool isShowingCoverage READ isShowingCoverage WRITE setIsShowingCoverage NOTIFY isShowingCoverageChanged)
    Q_PROPERTY(bool isShowingAdvanced READ isShowingAdvanced WRITE setIsShowingAdvanced NOTIFY isShowingAdvancedChanged)
    // The setting the Settings section is to put the keyboard focus on as it
    // is next shown; none for none.
    Q_PROPERTY(qm::FocusableSettings::FocusableSetting settingToFocus READ settingToFocus NOTIFY settingToFocusChanged)

public:
    // Completing the welcome is stored in the settings. `shownSections` are
    // the sections of this edition, in the sidebar's order; the first is
    // shown first, and its preselection is applied at once.
    explicit Selection(QList<SidebarItem> shownSections, QObject *parent = nullptr,
              Preselections preselections = {});

    const QList<SidebarItem> &shownSections() const { return m_shownSections; }
    SidebarItem viewMode() const { return m_viewMode; }
    // Every assignment announces itself through viewModeAssigned, also of the
    // section already shown. A section this edition does not show is refused:
    // nothing changes.
    void setViewMode(SidebarItem mode);
    // A sidebar pick; picking the current section again writes nothing.
    Q_INVOKABLE void selectSection(qm::Sidebar::SidebarItem section);
    // What the shown section picks as it is assigned, picked again.
    void preselectShownSection() { preselect(m_viewMode); }
    const std::optional<QString> &selectedGrantID() const { return m_selectedGrantID; }
    void setSelectedGrantID(const std::optional<QString> &id);
    // A changed scan was applied: a selected grant it no longer displays is
    // unselected.
    void followScan(const ShownGrants &shown);
    const std::optional<QString> &selectedAppKey() const { return m_selectedAppKey; }
    void setSelectedAppKey(const std::optional<QString> &key);
    const std::optional<QString> &selectedPermissionService() const { return m_selectedPermissionService; }
    void setSelectedPermissionService(const std::optional<QString> &service);
    const std::optional<QString> &selectedTrustedAppKey() const { return m_selectedTrustedAppKey; }
    void setSelectedTrustedAppKey(const std::optional<QString> &key);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool appsHighRiskOnly() const { return m_appsHighRiskOnly; }
    void setAppsHighRiskOnly(bool value);
    GrantFilter selectedFilter() const { return m_selectedFilter; }
    void setSelectedFilter(GrantFilter filter);
    GrantSort selectedSort() const { return m_selectedSort; }
    void setSelectedSort(GrantSort sort);

    bool isShowingOnboarding() const { return m_isShowingOnboarding; }
    void setIsShowingOnboarding(bool value);
    bool isShowingCleanupHelp() const { return m_isShowingCleanupHelp; }
    void setIsShowingCleanupHelp(bool value);
    bool isShowingCoverage() const { return m_isShowingCoverage; }
    void setIsShowingCoverage(bool value);
    bool isShowingAdvanced() const { return m_isShowingAdvanced; }
    void setIsShowingAdvanced(bool value);

    Q_INVOKABLE void showPermission(const QString &service);
    Q_INVOKABLE void showApp(const QString &appKey);
    Q_INVOKABLE void completeOnboarding();
    Q_INVOKABLE void showOnboarding();
    Q_INVOKABLE void showCleanupHelp();
    Q_INVOKABLE void showCoverage();
    // Shows the Settings section with the focus on the named setting.
    Q_INVOKABLE void showSetting(qm::FocusableSettings::FocusableSetting setting);
    // The Settings section has put the focus on it.
    Q_INVOKABLE void settingFocused();
    FocusableSetting settingToFocus() const { return m_settingToFocus; }

signals:
    void viewModeChanged();
    void viewModeAssigned();
    void selectedGrantIDChanged();
    void selectedAppKeyChanged();
    void selectedPermissionServiceChanged();
    void selectedTrustedAppKeyChanged();
    void searchTextChanged();
    void appsHighRiskOnlyChanged();
    void selectedFilterChanged();
    void selectedSortChanged();
    void isShowingOnboardingChanged();
    // The user finished the welcome: whoever keeps the settings stores it.
    void onboardingCompleted();
    void isShowingCleanupHelpChanged();
    void isShowingCoverageChanged();
    void isShowingAdvancedChanged();
    void settingToFocusChanged();

private:
    QVariant selectedGrantIDVariant() const;
    void setSelectedGrantIDVariant(const QVariant &value);
    QVariant selectedAppKeyVariant() const;
    void setSelectedAppKeyVariant(const QVariant &value);
    QVariant selectedPermissionServiceVariant() const;
    void setSelectedPermissionServiceVariant(const QVariant &value);
    QVariant selectedTrustedAppKeyVariant() const;
    void setSelectedTrustedAppKeyVariant(const QVariant &value);
    void preselect(SidebarItem section);

    QList<SidebarItem> m_shownSections;
    SidebarItem m_viewMode = SidebarItem::apps;
    std::optional<QString> m_selectedGrantID;
    std::optional<QString> m_selectedAppKey;
    std::optional<QString> m_selectedPermissionService;
    std::optional<QString> m_selectedTrustedAppKey;
    QString m_searchText;
    bool m_appsHighRiskOnly = false;
    GrantFilter m_selectedFilter = GrantFilter::all;
    GrantSort m_selectedSort = GrantSort::risk;
    bool m_isShowingOnboarding = false;
    bool m_isShowingCleanupHelp = false;
    bool m_isShowingCoverage = false;
    bool m_isShowingAdvanced = false;
    FocusableSetting m_settingToFocus = FocusableSetting::none;
    Preselections m_preselections;
};

} // namespace qm
