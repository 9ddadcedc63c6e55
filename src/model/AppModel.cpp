#include "AppModel.h"

#include "AppGroupDetail.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Baseline.h"
#include "ConfirmedActions.h"
#include "Extensions.h"
#include "Journal.h"
#include "Links.h"
#include "Lists.h"
#include "NewGrantNotices.h"
#include "Paths.h"
#include "ReportExport.h"
#include "ShownScan.h"
#include "Scanning.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"
#include "SettingsSaver.h"
#include "Signatures.h"
#include "StatusMessage.h"

namespace qm {

AppModel::AppModel(QObject *parent) : AppModel(AppModelServices::standard(), parent) {}

AppModel::AppModel(AppModelServices services, QObject *parent) : QObject(parent), m_config(services.config)
{
    build(services);
    wire();
    start();
}

AppModel::~AppModel() = default;

void AppModel::build(const AppModelServices &services)
{
    const AppConfigValues &config = services.config;
    // One saver for the settings file, whoever changes it.
    const auto settingsSaver = std::make_shared<SettingsSaver>(services.defaults, services.settingsRunner);
    m_settings = new AppSettings(settingsSaver, services.productWebSite, services.workspace, this);
    m_selection = new Selection(Sidebar::visibleCases(config), this, services.sectionPreselections);
    m_signatures = new Signatures(services.workRunner, services.signatureCheck, this);
    m_scan = new ShownScan(services.scan,
                           {config.appStoreMode, config.defaultMacAppsOnly, m_settings, services.snapshotStore}, this);
    m_scanning = new Scanning(services.scan, services.workRunner, m_scan, this);
    m_baseline = new Baseline(services.snapshotStore, services.baselineRunner, m_scan, this);
    m_journal = new Journal({services.journalStore, services.clock, services.timeZone, m_scan, services.journalRunner},
                            this);
    m_trust = new AppTrust(settingsSaver, m_scan, this);
    m_extensions = new Extensions(config.extensionsEnabled ? services.extensionRunner : nullptr,
                                  services.extensionScan, this);
    m_statusMessage = new StatusMessage(this);
    m_confirmedActions = new ConfirmedActions(
        services.actions, {services.workspace, services.paths, services.workRunner, config.appStoreMode},
        {m_scan, m_statusMessage}, this);
    m_links = new Links(services.actions, services.workspace, {m_scan, m_journal, m_statusMessage},
                        this);
    m_notices = new NewGrantNotices(services.notifications, {m_scan, m_settings, m_trust}, this);
    m_selectedGrantDetail =
        new SelectedGrantDetail({m_selection, m_scan, m_journal, m_links, m_confirmedActions}, this);
    m_lists = new Lists({m_scan, m_baseline, m_journal, m_trust, m_settings, m_selection,
                         config.extensionsEnabled ? m_extensions : nullptr, config.appStoreMode,
                         config.defaultMacAppsOnly},
                        this);
    m_reportExport = new ReportExport(
        services.actions,
        {.scan = m_scan, .baseline = m_baseline, .journal = m_journal, .selection = m_selection, .rows = m_lists},
        m_statusMessage, this);
    m_selectedAppDetail = new AppGroupDetail(AppGroupDetail::Pane::apps,
                                             {m_selection, m_scan, m_lists, m_lists->filteredAppGroupsModel()}, this);
    m_selectedTrustedAppDetail =
        new AppGroupDetail(AppGroupDetail::Pane::trustedApps, {m_selection, m_scan, m_lists}, this);
    m_selectedPermission = new SelectedPermission({m_selection, m_scan, m_lists}, this);
    if (services.scanSchedule)
        m_scanning->setSchedule(services.scanSchedule(
            {m_scan, m_journal, m_baseline, m_trust, m_selection, m_lists->securityCheckup()}));
}

bool AppModel::finishSaving(int waitMs)
{
    return qm::finishSaving({m_settings, m_trust, m_baseline, m_journal}, QDeadlineTimer(waitMs));
}

void AppModel::wire()
{
    // In this order: the trust follows the new grants before the baseline
    // and the notices, which read the trusted apps.
    connect(m_scan, &ShownScan::scanApplied, m_trust, &AppTrust::rebuildTrustCache);
    connect(m_scan, &ShownScan::scanApplied, m_baseline, &Baseline::takeScanChanges);
    connect(m_scan, &ShownScan::scanApplied, m_notices, &NewGrantNotices::noteScan);
    connect(m_scan, &ShownScan::scanApplied, m_selection, [selection = m_selection, scan = m_scan] {
        selection->followScan(*scan);
    });
    // The grant pane follows at once, never a turn late, so that it never
    // shows a grant that is gone; the journal changes only its entry.
    SelectedGrantDetail *grantDetail = m_selectedGrantDetail;
    connect(m_selection, &Selection::selectedGrantIDChanged, grantDetail, &SelectedGrantDetail::followSelection);
    connect(m_scan, &ShownScan::resultChanged, grantDetail, &SelectedGrantDetail::followSelection);
    connect(m_scan, &ShownScan::unchangedScanApplied, grantDetail, [grantDetail](bool pathsChanged) {
        if (pathsChanged)
            grantDetail->followSelection();
    });
    connect(m_journal, &Journal::journalEntriesChanged, grantDetail, &SelectedGrantDetail::followJournal);
    // A note being typed is in no list: only the open grant's pane shows it.
    connect(m_journal, &Journal::shownEntryChanged, grantDetail, &SelectedGrantDetail::followJournal);
    // The notice of a note merged with another window's is about the grant shown then.
    connect(m_selection, &Selection::selectedGrantIDChanged, m_journal, &Journal::forgetMergedNote);
    // The app and permission panes show their pick a turn late, with the
    // lists; what the lists show changes them as the lists are made, before
    // any view hears of the lists.
    AppGroupDetail *appDetail = m_selectedAppDetail;
    AppGroupDetail *trustedAppDetail = m_selectedTrustedAppDetail;
    SelectedPermission *permission = m_selectedPermission;
    connect(m_selection, &Selection::selectedAppKeyChanged, appDetail, &AppGroupDetail::followSelection);
    connect(m_selection, &Selection::selectedTrustedAppKeyChanged, trustedAppDetail,
            &AppGroupDetail::followSelection);
    connect(m_selection, &Selection::selectedPermissionServiceChanged, permission,
            &SelectedPermission::followSelection);
    for (AppGroupDetail *detail : {appDetail, trustedAppDetail}) {
        connect(m_lists, &Lists::listsUpdated, detail, &AppGroupDetail::followLists);
        connect(m_lists, &Lists::searchApplied, detail, &AppGroupDetail::followSearch);
        // The extensions show in the app panes only.
        if (m_config.extensionsEnabled) {
            connect(m_extensions, &Extensions::extensionsChanged, detail, &AppGroupDetail::followSelection);
            connect(m_extensions, &Extensions::hasScannedChanged, detail, &AppGroupDetail::followSelection);
        }
    }
    connect(m_lists, &Lists::listsUpdated, permission, &SelectedPermission::followLists);
    connect(m_scan, &ShownScan::unchangedScanApplied, m_trust, &AppTrust::followUnchangedScan);
    connect(m_scan, &ShownScan::unchangedScanApplied, m_baseline, &Baseline::followUnchangedScan);
    connect(m_scanning, &Scanning::firstScanGivenUp, m_notices, &NewGrantNotices::forgetFirstScan);
    connect(m_scanning, &Scanning::appsRescanForced, m_signatures, &Signatures::drop);
    // The journal's file watch can miss a change (a folder replaced, a
    // link's target moved): each scan, at least every 15 seconds, looks again.
    connect(m_scanning, &Scanning::scanEnded, m_journal, &Journal::reloadIfChanged);
    // The grants are shown already; the extensions follow when their tools answer.
    connect(m_scanning, &Scanning::scanEnded, m_extensions, &Extensions::startScan);
    connect(m_confirmedActions, &ConfirmedActions::storesChanged, m_scanning,
            [scanning = m_scanning] { scanning->refresh(false); });
    // What an action, a link or a notice is about becomes the selected grant.
    connect(m_confirmedActions, &ConfirmedActions::grantChosen, m_selection, &Selection::setSelectedGrantID);
    connect(m_links, &Links::grantChosen, m_selection, &Selection::setSelectedGrantID);
    connect(m_notices, &NewGrantNotices::grantChosen, m_selection, &Selection::setSelectedGrantID);
    connect(m_baseline, &Baseline::message, m_statusMessage, &StatusMessage::post);
    connect(m_trust, &AppTrust::settingsWritten, m_settings, &AppSettings::noteSettingsWrite);
    connect(m_trust, &AppTrust::recordUnread, m_settings, &AppSettings::noteRecordUnread);
    connect(m_selection, &Selection::onboardingCompleted, m_settings,
            [settings = m_settings] { settings->setHasCompletedOnboarding(true); });
}

void AppModel::start()
{
    // First values are stored without their change handlers: nothing is written back.
    m_settings->load(true);
    m_selection->setIsShowingOnboarding(!m_settings->hasCompletedOnboarding());
    m_trust->load();
    m_notices->start();
    m_journal->load();
    m_scanning->start();
    // The lists as the start left them, for a view that reads them at once.
    m_lists->updateListModels();
}

} // namespace qm
