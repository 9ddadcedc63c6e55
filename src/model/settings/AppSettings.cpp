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

void AppSettings::writeBool(const QString &key, bool &value, void (AppSettings::*changed)())
{
    const std::optional<QString> failure = m_defaults->setBool(key, value);
    // A change the settings refused (they are, or would be, past their
    // limit) is forgotten by them: undone on screen too, as the journal
    // undoes a note it refused. Any other failure keeps it for the run.
    if (failure && m_defaults->boolForKey(key) != value) {
        value = !value;
        emit(this->*changed)();
    }
    noteSettingsWrite(failure);
}

void AppSettings::noteSettingsWrite(const std::optional<QString> &failure)
{
    if (failure && m_defaults->lastWriteNotDurable()) {
        setSettingsError(*failure); // saved: the text says what is not sure
    } else if (failure) {
        setSettingsError(QStringLiteral("Settings save failed: ") + *failure);
    } else if (const auto movedTo = m_defaults->unreadableFileMovedTo(); movedTo && !m_defaults->movedAsideNotAFile().isEmpty()) {
        // No settings were there to lose: said so, not as a failed load.
        const QString what = m_defaults->movedAsideNotAFile();
        setSettingsError(QStringLiteral("%1 stood where the settings file is kept. It was not a file, so it was moved "
                                        "aside as \"%2\" and the settings were written in its place: no setting was "
                                        "lost.")
                             .arg(what.left(1).toUpper() + what.mid(1), *movedTo));
    } else if (movedTo) {
        setSettingsError(QStringLiteral("Settings load failed: the unreadable settings file was kept as \"%1\" and "
                                        "new settings were started.")
                             .arg(*movedTo));
    } else {
        setSettingsError(m_recordUnread);
    }
}

void AppSettings::noteRecordUnread(const QString &sentence)
{
    m_recordUnread = sentence;
    if (!m_settingsError)
        setSettingsError(sentence);
}

void AppSettings::setNotifyOnNewGrants(bool value)
{
    assignAndNotify(this, m_notifyOnNewGrants, value, &AppSettings::notifyOnNewGrantsChanged);
    writeBool(notifyOnNewGrantsKey, m_notifyOnNewGrants, &AppSettings::notifyOnNewGrantsChanged);
}

void AppSettings::setAdvancedActionsEnabled(bool value)
{
    assignAndNotify(this, m_advancedActionsEnabled, value, &AppSettings::advancedActionsEnabledChanged);
    writeBool(advancedActionsEnabledKey, m_advancedActionsEnabled, &AppSettings::advancedActionsEnabledChanged);
}

void AppSettings::setHideDeletedApps(bool value)
{
    assignAndNotify(this, m_hideDeletedApps, value, &AppSettings::hideDeletedAppsChanged);
    writeBool(hideDeletedAppsKey, m_hideDeletedApps, &AppSettings::hideDeletedAppsChanged);
}

void AppSettings::setHideTrustedApps(bool value)
{
    assignAndNotify(this, m_hideTrustedApps, value, &AppSettings::hideTrustedAppsChanged);
    writeBool(hideTrustedAppsKey, m_hideTrustedApps, &AppSettings::hideTrustedAppsChanged);
}

void AppSettings::setShowAllPermissions(bool value)
{
    assignAndNotify(this, m_showAllPermissions, value, &AppSettings::showAllPermissionsChanged);
    writeBool(showAllPermissionsKey, m_showAllPermissions, &AppSettings::showAllPermissionsChanged);
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    assignAndNotify(this, m_hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged);
    writeBool(hasCompletedOnboardingKey, m_hasCompletedOnboarding, &AppSettings::hasCompletedOnboardingChanged);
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
