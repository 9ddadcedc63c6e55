#include "AppSettings.h"

#include "ProductPages.h"
#include "QmlValues.h"
#include "UserDefaults.h"

#include <utility>

namespace qm {

AppSettings::AppSettings(std::shared_ptr<UserDefaults> defaults, const QString &productWebSite, std::shared_ptr<Workspace> workspace, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults)),
      m_productPages(new ProductPages(productWebSite, std::move(workspace), this))
{
}

void AppSettings::load(bool reportReadFailure)
{
    const UserDefaults &defaults = *m_defaults;
    m_notifyOnNewGrants = defaults.boolForKey(notifyOnNewGrantsKey);
    m_advancedActionsEnabled = defaults.boolForKey(advancedActionsEnabledKey);
    m_hideDeletedApps = defaults.boolForKey(hideDeletedAppsKey);
    m_hideTrustedApps = defaults.boolForKey(hideTrustedAppsKey);
    m_showAllPermissions = defaults.boolForKey(showAllPermissionsKey);
    m_hasCompletedOnboarding = defaults.boolForKey(hasCompletedOnboardingKey);
    // Until the first write moves it aside, the unreadable file stays untouched.
    if (const auto failure = defaults.readFailure(); failure && reportReadFailure)
        m_settingsError = QStringLiteral("Settings load failed: ") + *failure;
}

void AppSettings::writeBool(const QString &key, bool value)
{
    noteSettingsWrite(m_defaults->setBool(key, value));
}

void AppSettings::noteSettingsWrite(const std::optional<QString> &failure)
{
    if (failure && m_defaults->lastWriteNotDurable()) {
        setSettingsError(*failure); // saved: the text says what is not sure
    } else if (failure) {
        setSettingsError(QStringLiteral("Settings save failed: ") + *failure);
    } else if (const auto movedTo = m_defaults->unreadableFileMovedTo()) {
        setSettingsError(QStringLiteral("Settings load failed: the unreadable settings file was kept as \"%1\" and "
                                        "new settings were started.")
                             .arg(*movedTo));
    } else {
        setSettingsError(std::nullopt);
    }
}

void AppSettings::setNotifyOnNewGrants(bool value)
{
    assignAndNotify(this, m_notifyOnNewGrants, value, &AppSettings::notifyOnNewGrantsChanged);
    writeBool(notifyOnNewGrantsKey, m_notifyOnNewGrants);
}

void AppSettings::setAdvancedActionsEnabled(bool value)
{
    assignAndNotify(this, m_advancedActionsEnabled, value, &AppSettings::advancedActionsEnabledChanged);
    writeBool(advancedActionsEnabledKey, m_advancedActionsEnabled);
}

void AppSettings::setHideDeletedApps(bool value)
{
    assignAndNotify(this, m_hideDeletedApps, value, &AppSettings::hideDeletedAppsChanged);
    writeBool(hideDeletedAppsKey, m_hideDeletedApps);
}

void AppSettings::setHideTrustedApps(bool value)
{
    assignAndNotify(this, m_hideTrustedApps, value, &AppSettings::hideTrustedAppsChanged);
    writeBool(hideTrustedAppsKey, m_hideTrustedApps);
}

void AppSettings::setShowAllPermissions(bool value)
{
    assignAndNotify(this, m_showAllPermissions, value, &AppSettings::showAllPermissionsChanged);
    writeBool(showAllPermissionsKey, m_showAllPermissions);
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    assignAndNotify(this, m_hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged);
    writeBool(hasCompletedOnboardingKey, m_hasCompletedOnboarding);
}

void AppSettings::setSettingsError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_settingsError, error, &AppSettings::settingsErrorChanged);
}

QVariant AppSettings::settingsErrorVariant() const
{
    return optionalText(m_settingsError);
}

} // namespace qm
