#pragma once

#include "ProductPages.h"
#include "SettingsSaver.h"
#include "SettingsWrite.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace qm {

class Workspace;

// The user's switches as the Settings pane shows them, kept in the user
// defaults, and why the last read or write of those failed. Every persisted
// switch writes on every assignment, also when nothing changed. Lives on the
// GUI thread: a switch shows its new value at once and is saved on the
// settings' thread (SettingsSaver); a save that is refused puts it back when
// it is handed back, unless a later change of it is still to be saved. The
// switches not saved yet are its queue: one whose save failed (the lock held
// elsewhere past the wait, a full disk) stays there and is tried again
// (SaveRetry), and at quit.
class AppSettings : public QObject, public SavesStore {
    Q_OBJECT
    Q_PROPERTY(bool notifyOnNewGrants READ notifyOnNewGrants WRITE setNotifyOnNewGrants NOTIFY notifyOnNewGrantsChanged)
    Q_PROPERTY(bool advancedActionsEnabled READ advancedActionsEnabled WRITE setAdvancedActionsEnabled NOTIFY advancedActionsEnabledChanged)
    Q_PROPERTY(bool hideDeletedApps READ hideDeletedApps WRITE setHideDeletedApps NOTIFY hideDeletedAppsChanged)
    Q_PROPERTY(bool hideTrustedApps READ hideTrustedApps WRITE setHideTrustedApps NOTIFY hideTrustedAppsChanged)
    Q_PROPERTY(bool showAllPermissions READ showAllPermissions WRITE setShowAllPermissions NOTIFY showAllPermissionsChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY hasCompletedOnboardingChanged)
    // Why the settings file could not be read or the last setting not stored.
    Q_PROPERTY(QVariant settingsError READ settingsErrorVariant NOTIFY settingsErrorChanged)
    // The links to the product's web site; without a usable site the
    // Settings pane shows none.
    Q_PROPERTY(qm::ProductPages *productPages READ productPages CONSTANT)

public:
    static inline const QString notifyOnNewGrantsKey = QStringLiteral("notifyOnNewGrants");
    static inline const QString advancedActionsEnabledKey = QStringLiteral("advancedActionsEnabled");
    static inline const QString hideDeletedAppsKey = QStringLiteral("hideDeletedApps");
    static inline const QString hideTrustedAppsKey = QStringLiteral("hideTrustedApps");
    static inline const QString showAllPermissionsKey = QStringLiteral("showAllPermissions");
    static inline const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");

    AppSettings(std::shared_ptr<SettingsSaver> saver, const QString &productWebSite, std::shared_ptr<Workspace> workspace, QObject *parent = nullptr);

    // The stored values, without their change handlers: nothing is written
    // back. An unreadable file is reported unless told otherwise.
    void load(bool reportReadFailure);

    bool notifyOnNewGrants() const { return m_notifyOnNewGrants; }
    void setNotifyOnNewGrants(bool value);
    bool advancedActionsEnabled() const { return m_advancedActionsEnabled; }
    void setAdvancedActionsEnabled(bool value);
    bool hideDeletedApps() const { return m_hideDeletedApps; }
    void setHideDeletedApps(bool value);
    bool hideTrustedApps() const { return m_hideTrustedApps; }
    void setHideTrustedApps(bool value);
    bool showAllPermissions() const { return m_showAllPermissions; }
    void setShowAllPermissions(bool value);
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    void setHasCompletedOnboarding(bool value);
    const std::optional<QString> &settingsError() const { return m_settingsError; }
    void setSettingsError(const std::optional<QString> &error);
    ProductPages *productPages() const { return m_productPages; }

    // The outcome of a write to the user defaults, by whoever wrote: the
    // value stays in effect for the session either way.
    void noteSettingsWrite(const qm::SaveOutcome &written);

    bool isSaved() const override { return m_unsaved.isEmpty() && m_saving.isEmpty(); }
    bool isSavingNow() const override { return !m_saving.isEmpty(); }
    void saveBeforeQuit(const QDeadlineTimer &deadline) override;
    // The trust record could not be read, and the next mark replaces it:
    // said while nothing worse is.
    void noteRecordUnread(const QString &sentence);

signals:
    void notifyOnNewGrantsChanged();
    void advancedActionsEnabledChanged();
    void hideDeletedAppsChanged();
    void hideTrustedAppsChanged();
    void showAllPermissionsChanged();
    void hasCompletedOnboardingChanged();
    void settingsErrorChanged();

private:
    using Switch = bool AppSettings::*;
    using Changed = void (AppSettings::*)();
    // Saves the switch's value; one the settings refuse goes back, said by `changed`.
    void writeBool(const QString &key, Switch value, Changed changed);
    void boolSaved(const QString &key, Switch value, Changed changed, const SaveOutcome &written, bool stored);
    // Saves again each switch whose save failed.
    void retry();
    QVariant settingsErrorVariant() const;

    std::shared_ptr<SettingsSaver> m_saver;
    // Saves of each switch not handed back yet.
    QHash<QString, int> m_saving;
    // Switches changed and not known to be in the file yet.
    QSet<QString> m_unsaved;
    SaveRetry m_retry;
    ProductPages *m_productPages = nullptr;
    bool m_notifyOnNewGrants = false;
    bool m_advancedActionsEnabled = false;
    bool m_hideDeletedApps = false;
    bool m_hideTrustedApps = false;
    bool m_showAllPermissions = false;
    bool m_hasCompletedOnboarding = false;
    std::optional<QString> m_settingsError;
    std::optional<QString> m_recordUnread;
};

} // namespace qm
