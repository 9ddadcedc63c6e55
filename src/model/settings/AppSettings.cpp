/*
 * Changes the user's switches at once in memory and saves them in the background. A setter assigns
 * the field and calls writeBool, which queues the save; its outcome comes back through boolSaved,
 * which settles the bookkeeping and then passes it to noteSettingsWrite for the error text. Two
 * containers carry the state: m_saving counts the saves still out for a key, and m_unsaved holds
 * the keys whose change is not settled. A key in m_unsaved but not in m_saving is waiting, and
 * retry sends it again.
 */
#include "AppSettings.h"

#include "ProductPages.h"
#include "QmlValues.h"
#include "UserDefaults.h"

#include <algorithm>
#include <utility>

namespace qm {

AppSettings::AppSettings(std::shared_ptr<SettingsSaver> saver, const QString &productWebSite, std::shared_ptr<Workspace> workspace, QObject *parent)
    : QObject(parent), m_saver(std::move(saver)), m_retry(this, [this] { retry(); }),
      m_productPages(new ProductPages(productWebSite, std::move(workspace), this))
{
}

// The fields are set directly and no changed signal is emitted, so a view that has already read
// them is not told of the loaded values.
void AppSettings::load(bool reportReadFailure)
{
    const UserDefaults &defaults = m_saver->atStart();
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

namespace {

// Ties a key to its field and signal through member pointers, so that retry can treat the switches
// alike in one loop.
struct Switches {
    QString key;
    bool AppSettings::*value;
    void (AppSettings::*changed)();
};

} // namespace

void AppSettings::writeBool(const QString &key, Switch value, Changed changed)
{
    // A count, not a flag, because a switch can change again before its first save returns: two
    // quick changes make it 2.
    ++m_saving[key];
    m_unsaved.insert(key);
    // Copied here because the save runs on another thread, which must not read the field. Each
    // queued save therefore stores the value of its own moment.
    const bool wanted = this->*value;
    struct Saved {
        SaveOutcome written;
        bool stored = false;
    };
    m_saver->save(
        this,
        [key, wanted, wait = m_retry.lockWait()](UserDefaults &store) {
            store.setLockWait(wait);
            const auto failure = store.setBool(key, wanted);
            // Read back after the attempt, so that after a refused write boolSaved knows which
            // value the store really holds.
            return Saved{SettingsWrite::after(store, failure), store.boolForKey(key)};
        },
        [key, value, changed, wanted](AppSettings &self, TaskResult<Saved> result) {
            if (result)
                self.boolSaved(key, value, changed, result->written, result->stored);
            else
                self.boolSaved(key, value, changed, SettingsWrite::thrown(result.error()), wanted);
        });
}

void AppSettings::boolSaved(const QString &key, Switch value, Changed changed, const SaveOutcome &written, bool stored)
{
    // Only the last save out for a key may settle it. After changes to true and then false the
    // count is 2: the first result lowers it to 1 and leaves the switch alone, the second reaches
    // 0 and decides.
    const bool last = --m_saving[key] == 0;
    if (last)
        m_saving.remove(key);
    // A change the settings refused (they are, or would be, past their
    // limit) is forgotten by them: undone on screen too, as the journal
    // undoes a note it refused; a later change still to be saved stands.
    // A save that failed otherwise keeps the change, to be tried again.
    if (last && !written.kept()) {
        m_unsaved.remove(key);
        // The signal is sent only if the value on screen really differs from the stored one.
        if (!written.written() && this->*value != stored) {
            this->*value = stored;
            emit(this->*changed)();
        }
    }
    // A save of one switch ends no pause that another still waits for.
    if (last && (written.kept() || m_unsaved.isEmpty()))
        m_retry.after(written);
    // Must come after the bookkeeping above: a key just saved but still in m_unsaved would look
    // like a waiting one and be written again.
    noteSettingsWrite(written);
}

void AppSettings::retry()
{
    // A persisted switch without a row here would stay in m_unsaved after a failed save and never
    // be sent again by this loop.
    static const Switches switches[] = {
        {notifyOnNewGrantsKey, &AppSettings::m_notifyOnNewGrants, &AppSettings::notifyOnNewGrantsChanged},
        {advancedActionsEnabledKey, &AppSettings::m_advancedActionsEnabled,
         &AppSettings::advancedActionsEnabledChanged},
        {hideDeletedAppsKey, &AppSettings::m_hideDeletedApps, &AppSettings::hideDeletedAppsChanged},
        {hideTrustedAppsKey, &AppSettings::m_hideTrustedApps, &AppSettings::hideTrustedAppsChanged},
        {showAllPermissionsKey, &AppSettings::m_showAllPermissions, &AppSettings::showAllPermissionsChanged},
        {hasCompletedOnboardingKey, &AppSettings::m_hasCompletedOnboarding,
         &AppSettings::hasCompletedOnboardingChanged},
    };
    for (const Switches &s : switches) {
        // A key with a save still out is skipped, since that result will settle it. writeBool
        // reads the field anew, so the latest value is sent, and it may change both containers
        // here because the loop runs over the table.
        if (m_unsaved.contains(s.key) && !m_saving.contains(s.key))
            writeBool(s.key, s.value, s.changed);
    }
}

void AppSettings::saveBeforeQuit(const QDeadlineTimer &deadline)
{
    // A new try is offered only if something is unsaved and no save is still out.
    if (m_retry.quitTriesNow(deadline, !m_unsaved.isEmpty() && m_saving.isEmpty()))
        retry();
}

void AppSettings::noteSettingsWrite(const SaveOutcome &written)
{
    using Status = SaveOutcome::Status;
    // A write that landed, this object's or the trust marks', says the file
    // takes writes again: the switches still waiting go now.
    if (written.written() && std::any_of(m_unsaved.cbegin(), m_unsaved.cend(),
                                         [this](const QString &key) { return !m_saving.contains(key); })) {
        // retry puts each waiting key back into m_saving, so the next good result does not find
        // the same keys waiting and start them again.
        m_retry.stop();
        retry();
    }
    // This case and the busy one are tested before the general failure, so that neither is
    // announced as a failed save.
    if (written.status == Status::notDurable) {
        setSettingsError(written.detail); // saved: the text says what is not sure
    } else if (written.status == Status::busy) {
        setSettingsError(QStringLiteral("Settings save waiting: another program holds the settings\u2019 lock. "
                                        "Your change is kept and saved as soon as it lets go."));
    } else if (!written.written()) {
        setSettingsError(QStringLiteral("Settings save failed: ") + written.detail);
    } else if (!written.movedTo.isEmpty() && !written.notAFile.isEmpty()) {
        // No settings were there to lose: said so, not as a failed load.
        const QString &what = written.notAFile;
        // The first letter is raised because the text opens the sentence. Both values go into one
        // arg call, so a "%2" inside the first is not taken for a placeholder.
        setSettingsError(QStringLiteral("%1 stood where the settings file is kept. It was not a file, so it was moved "
                                        "aside as \"%2\" and the settings were written in its place: no setting was "
                                        "lost.")
                             .arg(what.left(1).toUpper() + what.mid(1), written.movedTo));
    } else if (!written.movedTo.isEmpty()) {
        setSettingsError(QStringLiteral("Settings load failed: the unreadable settings file was kept as \"%1\" and "
                                        "new settings were started.")
                             .arg(written.movedTo));
    } else {
        // A plain success clears the last error, unless the sentence about the trust record is
        // still to be said; then that one returns.
        setSettingsError(m_recordUnread);
    }
}

void AppSettings::noteRecordUnread(const QString &sentence)
{
    // Remembered even while another error is shown, so that a later plain success can bring it up.
    m_recordUnread = sentence;
    if (!m_settingsError)
        setSettingsError(sentence);
}

void AppSettings::setNotifyOnNewGrants(bool value)
{
    // The field must be assigned before writeBool, which reads the value to save from it.
    assignAndNotify(this, m_notifyOnNewGrants, value, &AppSettings::notifyOnNewGrantsChanged);
    writeBool(notifyOnNewGrantsKey, &AppSettings::m_notifyOnNewGrants, &AppSettings::notifyOnNewGrantsChanged);
}

void AppSettings::setAdvancedActionsEnabled(bool value)
{
    assignAndNotify(this, m_advancedActionsEnabled, value, &AppSettings::advancedActionsEnabledChanged);
    writeBool(advancedActionsEnabledKey, &AppSettings::m_advancedActionsEnabled, &AppSettings::advancedActionsEnabledChanged);
}

void AppSettings::setHideDeletedApps(bool value)
{
    assignAndNotify(this, m_hideDeletedApps, value, &AppSettings::hideDeletedAppsChanged);
    writeBool(hideDeletedAppsKey, &AppSettings::m_hideDeletedApps, &AppSettings::hideDeletedAppsChanged);
}

void AppSettings::setHideTrustedApps(bool value)
{
    assignAndNotify(this, m_hideTrustedApps, value, &AppSettings::hideTrustedAppsChanged);
    writeBool(hideTrustedAppsKey, &AppSettings::m_hideTrustedApps, &AppSettings::hideTrustedAppsChanged);
}

void AppSettings::setShowAllPermissions(bool value)
{
    assignAndNotify(this, m_showAllPermissions, value, &AppSettings::showAllPermissionsChanged);
    writeBool(showAllPermissionsKey, &AppSettings::m_showAllPermissions, &AppSettings::showAllPermissionsChanged);
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    assignAndNotify(this, m_hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged);
    // Key, field and signal must belong to the same switch, here and in retry's table: the types
    // are alike for all six, so the compiler does not catch a mix-up.
    writeBool(hasCompletedOnboardingKey, &AppSettings::m_hasCompletedOnboarding, &AppSettings::hasCompletedOnboardingChanged);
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
