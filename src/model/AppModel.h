#pragma once

#include "AppConfig.h"
#include "AppGroupDetail.h"
#include "AppModelServices.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Baseline.h"
#include "ConfirmedActions.h"
#include "Extensions.h"
#include "Journal.h"
#include "Links.h"
#include "Lists.h"
#include "NewGrantNotices.h"
#include "ReportExport.h"
#include "ShownScan.h"
#include "Scanning.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"
#include "Signatures.h"
#include "StatusMessage.h"

#include <QObject>

namespace qm {


// Builds the objects of the app over its services and wires them together.
// QML calls each published object directly; each alone changes its state.
// Lives on the GUI thread.
class AppModel : public QObject {
    Q_OBJECT
    // What the last scan brought.
    Q_PROPERTY(qm::ShownScan *scan READ scan CONSTANT)
    // When the stores and the apps are scanned: Refresh and the busy indicators.
    Q_PROPERTY(qm::Scanning *scanning READ scanning CONSTANT)
    // The reviewed baseline: what changed since, and Mark Reviewed.
    Q_PROPERTY(qm::Baseline *baseline READ baseline CONSTANT)
    // The code-signature verdicts of the installed apps.
    Q_PROPERTY(qm::Signatures *signatures READ signatures CONSTANT)
    // New-grant notices, and the test notice Settings sends.
    Q_PROPERTY(qm::NewGrantNotices *notices READ notices CONSTANT)
    Q_PROPERTY(qm::Selection *selection READ selection CONSTANT)
    Q_PROPERTY(qm::AppSettings *settings READ settings CONSTANT)
    Q_PROPERTY(qm::Journal *journal READ journal CONSTANT)
    Q_PROPERTY(qm::AppTrust *trust READ trust CONSTANT)
    // Reset and Move to Trash, with the confirmation they wait for.
    Q_PROPERTY(qm::ConfirmedActions *confirmedActions READ confirmedActions CONSTANT)
    // Finder, the pasteboard and System Settings.
    Q_PROPERTY(qm::Links *links READ links CONSTANT)
    // The Markdown report, saved through the save panel.
    Q_PROPERTY(qm::ReportExport *reportExport READ reportExport CONSTANT)
    // The window's message banner, which every action posts to.
    Q_PROPERTY(qm::StatusMessage *statusMessage READ statusMessage CONSTANT)
    Q_PROPERTY(qm::Extensions *extensions READ extensions CONSTANT)
    Q_PROPERTY(qm::Lists *lists READ lists CONSTANT)
    // The grant detail pane's grant: its fields, the journal entry and what
    // the pane may offer; without a grant when nothing is selected or the
    // selected grant is not displayed.
    Q_PROPERTY(qm::SelectedGrantDetail *selectedGrantDetail READ selectedGrantDetail CONSTANT)
    // The app detail panes of the Apps and Trusted sections.
    Q_PROPERTY(qm::AppGroupDetail *selectedAppDetail READ selectedAppDetail CONSTANT)
    Q_PROPERTY(qm::AppGroupDetail *selectedTrustedAppDetail READ selectedTrustedAppDetail CONSTANT)
    // The permission the Permissions detail pane shows.
    Q_PROPERTY(qm::SelectedPermission *selectedPermission READ selectedPermission CONSTANT)
    // The edition's switches the views follow, fixed for the process.
    Q_PROPERTY(bool appStoreMode READ appStoreMode CONSTANT)
    Q_PROPERTY(bool extensionsEnabled READ extensionsEnabled CONSTANT)

public:
    explicit AppModel(QObject *parent = nullptr);
    explicit AppModel(AppModelServices services, QObject *parent = nullptr);
    ~AppModel() override;

    const AppConfigValues &config() const { return m_config; }
    bool appStoreMode() const { return m_config.appStoreMode; }
    bool extensionsEnabled() const { return m_config.extensionsEnabled; }

    ShownScan *scan() const { return m_scan; }
    Scanning *scanning() const { return m_scanning; }
    Baseline *baseline() const { return m_baseline; }
    Signatures *signatures() const { return m_signatures; }
    Selection *selection() const { return m_selection; }
    AppSettings *settings() const { return m_settings; }
    Journal *journal() const { return m_journal; }
    AppTrust *trust() const { return m_trust; }
    ConfirmedActions *confirmedActions() const { return m_confirmedActions; }
    Links *links() const { return m_links; }
    ReportExport *reportExport() const { return m_reportExport; }
    StatusMessage *statusMessage() const { return m_statusMessage; }
    Extensions *extensions() const { return m_extensions; }
    Lists *lists() const { return m_lists; }
    NewGrantNotices *notices() const { return m_notices; }
    SelectedGrantDetail *selectedGrantDetail() const { return m_selectedGrantDetail; }
    AppGroupDetail *selectedAppDetail() const { return m_selectedAppDetail; }
    AppGroupDetail *selectedTrustedAppDetail() const { return m_selectedTrustedAppDetail; }
    SelectedPermission *selectedPermission() const { return m_selectedPermission; }

    // At quit: every store's unsaved changes (the settings', the trust
    // marks', the baseline's and the journal's) saved, waited for at most
    // `waitMs` in all. True when nothing is left unsaved.
    bool finishSaving(int waitMs);

private:
    void build(const AppModelServices &services);
    void wire();
    void start();

    AppConfigValues m_config;
    ShownScan *m_scan = nullptr;
    Scanning *m_scanning = nullptr;
    Baseline *m_baseline = nullptr;
    Signatures *m_signatures = nullptr;
    AppSettings *m_settings = nullptr;
    Selection *m_selection = nullptr;
    Journal *m_journal = nullptr;
    AppTrust *m_trust = nullptr;
    StatusMessage *m_statusMessage = nullptr;
    ConfirmedActions *m_confirmedActions = nullptr;
    Links *m_links = nullptr;
    ReportExport *m_reportExport = nullptr;
    Extensions *m_extensions = nullptr;
    NewGrantNotices *m_notices = nullptr;
    Lists *m_lists = nullptr;
    SelectedGrantDetail *m_selectedGrantDetail = nullptr;
    AppGroupDetail *m_selectedAppDetail = nullptr;
    AppGroupDetail *m_selectedTrustedAppDetail = nullptr;
    SelectedPermission *m_selectedPermission = nullptr;
};

} // namespace qm
