/*
 * Carries out what a user can do with a permission grant: reset it with tccutil, move its app to
 * the Trash, reveal or copy its details, open the matching System Settings pane and export a
 * Markdown report. A call names a grant by id, actionGrant looks it up, choose makes it the
 * selected one, and the outcome is shown through setActionMessage. Reset and Move to Trash take
 * two steps: a request stores the pending action, then performPendingAction runs it or
 * cancelPendingAction drops it. m_isResetting holds those steps back while tccutil runs. A
 * successful reset or move ends with storesChanged.
 */
#include "GrantActions.h"

#include "GrantReport.h"
#include "Journal.h"
#include "JournalStatus.h"
#include "ScanState.h"
#include "Selection.h"

#include "AtomicFile.h"
#include "Pasteboard.h"
#include "Paths.h"
#include "PermissionReset.h"
#include "QmlValues.h"
#include "ReportText.h"
#include "TaskRunner.h"
#include "ToolRunner.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <cctype>

namespace qm {

namespace {

const QString noPathMessage = QStringLiteral("No file path is available for this row.");
// The last resort of the settings methods: opened as a plain file URL when the links tried before
// it fail.
const QString settingsAppPath = QStringLiteral("/System/Applications/System Settings.app");

// Resolved links when the path exists; otherwise "." and ".." taken out.
QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The fallback makes a relative path absolute but leaves links in it unresolved, so a missing
    // path below a linked folder does not compare equal to its real location.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Lets bundleIdentifier treat an identifier made of white space like a missing one.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Every word's first letter upper case, the rest lower case; words are
// separated by white space.
QString capitalized(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool startOfWord = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            out.append(c);
            startOfWord = true;
            continue;
        }
        // "not ALLOWED" becomes "Not Allowed". A hyphen does not start a word, so "read-only"
        // becomes "Read-only".
        out.append(startOfWord ? c.toUpper() : c.toLower());
        startOfWord = false;
    }
    return out;
}

// A text that can stand as a link as it is: only the characters a URI may
// hold, percent signs followed by two hex digits, and a scheme.
std::optional<QUrl> linkFromText(const QString &text)
{
    static const QString allowed = QStringLiteral("-._~:/?#[]@!$&'()*+,;=");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Must come before the letter test below: isLetterOrNumber also accepts letters outside
        // ASCII, such as "é", which a URI may hold only percent-encoded.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        if (c.isLetterOrNumber() || allowed.contains(c))
            continue;
        // The length test comes first so that at() stays in range. "%2F" passes, and its two
        // digits are then visited as ordinary characters; "%zz", or "%2" at the end of the text,
        // falls through to the refusal.
        if (c == QLatin1Char('%') && i + 2 < text.size() && isxdigit(text.at(i + 1).unicode())
            && isxdigit(text.at(i + 2).unicode()))
            continue;
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    // A bare word such as "Privacy_Camera" parses as a valid relative URL, so the scheme has to be
    // asked for separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The scan, journal and selection sources, and the workspace, paths and workRunner services, are
// used later without a null check, so they must be set and outlive their use here. The tool runner
// and pasteboard fall back to defaults, empty tccutil and program paths are replaced, and without
// a save panel the export does nothing.
GrantActions::GrantActions(Services services, Sources sources, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_sources(sources)
{
}

std::optional<Grant> GrantActions::actionGrant(const QString &grantID) const
{
    // The methods that take a grant id look it up here at the moment of the call. When nothing is
    // found the actions return without a message and the can... queries answer false, so a stale
    // id is harmless to pass.
    return m_sources.scan->displayedGrant(grantID);
}

void GrantActions::choose(const Grant &grant)
{
    m_sources.selection->setSelectedGrantID(grant.id());
}

QString GrantActions::reviewStatus(const Grant &grant) const
{
    // A due review takes the place of the journal's own status, so the two are not shown together.
    const JournalEntry journal = m_sources.journal->entry(grant);
    return journal.isReviewDue(m_sources.journal->now(), m_sources.journal->calendarZone())
        ? QStringLiteral("Review due")
        : journalStatusDisplayName(journal.status);
}

QString GrantActions::markdownReport() const
{
    return grantReport({m_sources.scan, m_sources.baseline, m_sources.journal, m_sources.selection});
}

QObject *GrantActions::savePanelObject() const
{
    // Null when there is no panel or when its class is not also a QObject. Ownership stays with
    // m_services.
    return dynamic_cast<QObject *>(m_services.savePanel.get());
}

void GrantActions::setPendingAction(const std::optional<PendingGrantAction> &action)
{
    // Asking again for the same action on an equal grant emits nothing, and neither does clearing
    // when nothing waits. performPendingAction and finishReset can therefore both clear without a
    // double signal.
    if (m_pendingAction == action)
        return;
    m_pendingAction = action;
    emit pendingActionChanged();
}

QVariant GrantActions::pendingActionVariant() const
{
    // With nothing pending the variant is invalid, which QML sees as undefined.
    return m_pendingAction ? QVariant::fromValue(*m_pendingAction) : QVariant();
}

// --- confirmed actions -------------------------------------------------------------

void GrantActions::requestResetPermission(const QString &grantID)
{
    // Whether the grant can be reset is not tested here; resetPermission does that once the user
    // has confirmed. Refusing while a reset runs keeps the pending action the one that reset
    // belongs to.
    const auto grant = actionGrant(grantID);
    if (!grant || m_isResetting)
        return;
    choose(*grant);
    setPendingAction(PendingGrantAction{PendingGrantAction::Kind::resetPermission, *grant});
}

void GrantActions::requestMoveToTrash(const QString &grantID)
{
    // As with a reset, the checks on the file itself wait until moveToTrash runs.
    const auto grant = actionGrant(grantID);
    if (!grant || m_isResetting)
        return;
    choose(*grant);
    setPendingAction(PendingGrantAction{PendingGrantAction::Kind::moveToTrash, *grant});
}

void GrantActions::performPendingAction()
{
    if (!m_pendingAction || m_isResetting)
        return;
    // A copy, because setPendingAction(std::nullopt) empties the member while the grant is still
    // needed.
    const PendingGrantAction action = *m_pendingAction;
    if (action.kind == PendingGrantAction::Kind::resetPermission) {
        // The confirmation stays, showing that it waits, until tccutil is done.
        resetPermission(action.grant);
        // Still false when resetPermission refused the grant and started nothing. finishReset will
        // not come in that case, so the confirmation has to be closed here.
        if (!m_isResetting)
            setPendingAction(std::nullopt);
        return;
    }
    // Cleared first, so the dialog is gone while the action runs.
    setPendingAction(std::nullopt);
    moveToTrash(action.grant);
}

void GrantActions::cancelPendingAction()
{
    // A reset under way can no longer be called off.
    if (m_isResetting)
        return;
    setPendingAction(std::nullopt);
}

void GrantActions::setIsResetting(bool value)
{
    // resetPermission raises the flag and finishReset lowers it. While it is up, requests,
    // performing and cancelling return early, so a path that started a reset and skipped
    // finishReset would leave them blocked.
    if (m_isResetting == value)
        return;
    m_isResetting = value;
    emit isResettingChanged();
}

std::optional<QString> GrantActions::bundleIdentifier(const Grant &grant)
{
    // The app's own identifier wins; the grant's client stands in only when that one is missing or
    // blank and clientType is 0. With a blank app identifier, client "com.example.tool" and
    // clientType 0, the result is "com.example.tool". The test for a leading dash applies to
    // whichever was picked: an app identifier "-x" gives nothing, with no second try at the
    // client.
    std::optional<QString> identifier;
    if (grant.app.bundleIdentifier && !isBlank(*grant.app.bundleIdentifier))
        identifier = grant.app.bundleIdentifier;
    else if (grant.clientType == 0 && !isBlank(grant.client))
        identifier = grant.client;
    // tccutil would read it as an option.
    if (identifier && identifier->startsWith(QLatin1Char('-')))
        return std::nullopt;
    return identifier;
}

bool GrantActions::canResetPermission(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && canReset(*grant);
}

bool GrantActions::canReset(const Grant &grant) const
{
    // In App Store mode the answer is no for each grant, whatever its service or identifier.
    return !m_services.appStoreMode && isResettableService(grant.service) && bundleIdentifier(grant);
}

void GrantActions::resetPermission(const Grant &grant)
{
    if (m_isResetting)
        return;
    // Tested before the flag is raised, so a refusal leaves m_isResetting false and
    // performPendingAction can tell that nothing was started.
    if (!tccutilServiceName(grant.service) || !bundleIdentifier(grant)) {
        setActionMessage(QStringLiteral(
            "This permission can't be disabled automatically. Open Privacy Settings and remove it there."));
        return;
    }
    // tccutil may take up to the runner's time limit: it runs off the GUI
    // thread, one reset at a time.
    setIsResetting(true);
    // The work captures runner, tool and grant by value and runReset is static, so the task reads
    // no member of this object while it runs on the other thread. Keep it that way when adding
    // parameters.
    const auto runner = m_services.toolRunner ? m_services.toolRunner : defaultToolRunner();
    const QString tool = m_services.tccutilPath.isEmpty() ? tccutilDefaultPath : m_services.tccutilPath;
    runThenHandBack(*m_services.workRunner, TaskRunner::Priority::userInitiated, this,
                    [runner, tool, grant] { return runReset(*runner, tool, grant); },
                    [grant](GrantActions &actions, TaskResult<ResetResult> outcome) {
                        // A task that gave back no result counts as a failure with an empty error,
                        // and finishReset then leaves out the detail in parentheses.
                        actions.finishReset(grant, outcome ? *outcome : ResetResult{false, QString()});
                    });
}

void GrantActions::finishReset(const Grant &grant, const ResetResult &outcome)
{
    // The flag goes down before the pending action is cleared and the message is set, so handlers
    // of those later signals already find new requests accepted. The confirmation closes on
    // failure as well as on success.
    setIsResetting(false);
    setPendingAction(std::nullopt);
    const QString name = grant.app.bestDisplayName();
    if (outcome.ok) {
        setActionMessage(grant.permission + QStringLiteral(" was disabled for ") + name + QStringLiteral("."));
        emit storesChanged();
        return;
    }
    // An error "denied" is added as a separate last paragraph, "(denied)"; without an error text
    // the message ends at the advice.
    const QString detail = outcome.error.isEmpty() ? QString() : QStringLiteral("\n\n(") + outcome.error + QStringLiteral(")");
    setActionMessage(QStringLiteral("Couldn't disable ") + grant.permission + QStringLiteral(" for ") + name
              + QStringLiteral(" \u2014 macOS wouldn't let this app reset it (often because the app is no longer "
                               "installed, or the grant is system-level). Remove it in System Settings \u25b8 "
                               "Privacy & Security.")
              + detail);
}

GrantActions::ResetResult GrantActions::runReset(const ToolRunner &runner, const QString &tool, const Grant &grant)
{
    const auto service = tccutilServiceName(grant.service);
    const auto identifier = bundleIdentifier(grant);
    // Without an identifier tccutil would reset the service for all apps, so a missing one must
    // stop here and never be passed on as absent.
    if (!service || !identifier)
        return {false, QStringLiteral("no resettable identity")};

    const ToolResult run = runner.runCollectingErrors(tool, {QStringLiteral("reset"), *service, *identifier});
    // A failed start and a run stopped for time are handled before the exit status is read, so
    // status 0 counts as success only for a run that began and ended by itself.
    if (!run.startError.isEmpty())
        return {false, run.startError};
    if (run.killed)
        return {false, QStringLiteral("tccutil did not finish in time and was stopped.")};
    // The error output is handed back on success too, but finishReset shows it only after a
    // failure.
    return {run.exitStatus == 0, run.errorOutput.trimmed()};
}

bool GrantActions::isCurrentApp(const QString &path) const
{
    // An empty currentAppPath means the running executable. That is the file inside the bundle,
    // not the .app folder, so the bundle itself is caught by the folder test below.
    const QString program = canonicalPath(m_services.currentAppPath.isEmpty()
                                              ? QCoreApplication::applicationFilePath()
                                              : m_services.currentAppPath);
    const QString candidate = canonicalPath(path);
    if (candidate == program)
        return true;
    // A folder that holds the program would take it along.
    const QString folder = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    return program.startsWith(folder);
}

bool GrantActions::isProtectedFolder(const QString &path) const
{
    // Links are resolved first, so a link that points to the home folder is judged as the home
    // folder.
    const QString candidate = canonicalPath(path);
    const QString home = canonicalPath(m_services.paths->homeDirectory());
    // The closing slash keeps whole folder names apart: for home "/Users/me", the candidate
    // "/Users" becomes "/Users/" and matches, while "/Users/m" becomes "/Users/m/" and does not.
    const QString folder = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    // The home folder, anything above it, and the folders at the top of the disk.
    if (candidate == home || home.startsWith(folder) || QFileInfo(candidate).path() == QLatin1String("/"))
        return true;
    static const QStringList standardFolders{
        QStringLiteral("Applications"), QStringLiteral("Desktop"),  QStringLiteral("Documents"),
        QStringLiteral("Downloads"),    QStringLiteral("Library"),  QStringLiteral("Movies"),
        QStringLiteral("Music"),        QStringLiteral("Pictures"), QStringLiteral("Public"),
        QStringLiteral("Sites"),        QStringLiteral("Videos"),   QStringLiteral("Templates"),
    };
    // Only direct children of the home folder count. "/Users/me/Library" is protected, but
    // "/Users/me/Library/Thing" is not, since its parent is no longer the home folder.
    const QFileInfo info(candidate);
    // Names compare as the Mac's file system does, without case.
    return info.path() == home && standardFolders.contains(info.fileName(), Qt::CaseInsensitive);
}

std::optional<QString> GrantActions::trashRefusal(const Grant &grant) const
{
    // The order matters: the later checks need a path, and once the file is known to exist, the
    // two folder comparisons work on its resolved location. The first reason found is the one
    // reported, and an empty result means the move may be tried.
    if (!grant.app.path)
        return noPathMessage;
    const QString &path = *grant.app.path;
    if (!QFileInfo::exists(path))
        return QStringLiteral("There is no file at \u201c") + path + QStringLiteral("\u201d.");
    if (isCurrentApp(path))
        return QStringLiteral("Quillmere can't move itself to the Trash.");
    if (isProtectedFolder(path))
        return QStringLiteral("\u201c") + path
            + QStringLiteral("\u201d is your home folder, one of its standard folders or a folder above them; "
                             "Quillmere won't move it to the Trash.");
    if (!m_services.workspace->isDeletableFile(path))
        return QStringLiteral("You don't have permission to move \u201c") + path + QStringLiteral("\u201d.");
    return std::nullopt;
}

bool GrantActions::canMoveToTrash(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    // Uses the same test as moveToTrash, so what is offered and what is carried out follow one set
    // of rules.
    return grant && !trashRefusal(*grant).has_value();
}

void GrantActions::moveToTrash(const Grant &grant)
{
    // trashRefusal covers a missing path too, but handling it here shows the message without the
    // "Move to Trash failed" prefix.
    if (!grant.app.path) {
        setActionMessage(noPathMessage);
        return;
    }
    // Asked again: the file may have changed since the request was made.
    if (const auto refusal = trashRefusal(grant)) {
        setActionMessage(QStringLiteral("Move to Trash failed: ") + *refusal);
        return;
    }
    // A returned text is the error; an empty result means the file was moved. storesChanged is
    // sent only in that case.
    if (const auto error = m_services.workspace->moveToTrash(*grant.app.path)) {
        setActionMessage(QStringLiteral("Move to Trash failed: ") + *error);
        return;
    }
    setActionMessage(grant.app.bestDisplayName() + QStringLiteral(" was moved to Trash."));
    emit storesChanged();
}

// --- Finder and pasteboard -----------------------------------------------------------

bool GrantActions::canReveal(const Grant &grant) const
{
    return grant.app.path && !m_sources.scan->isMissingAppOrFile(grant);
}

bool GrantActions::canReveal(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && canReveal(*grant);
}

bool GrantActions::canCopyPath(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && grant->app.path.has_value();
}

void GrantActions::revealInFinder(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    // The grant becomes the selected one even if it has no path, so the message that follows
    // appears next to the row it concerns.
    choose(*grant);
    if (!grant->app.path) {
        setActionMessage(noPathMessage);
        return;
    }
    m_services.workspace->revealInFileManager(*grant->app.path);
}

void GrantActions::revealPath(const QString &path)
{
    // For a path that comes without a grant. An empty path is caught before the check is called
    // and gets the same message as a missing app.
    if (path.isEmpty() || !m_sources.scan->pathCheck()(path)) {
        setActionMessage(QStringLiteral("This app is no longer on this Mac."));
        return;
    }
    m_services.workspace->revealInFileManager(path);
}

void GrantActions::revealInFileManager(const QString &path)
{
    // Unlike revealPath, this does not check that the file is there, and an empty path is ignored
    // without a message.
    if (!path.isEmpty())
        m_services.workspace->revealInFileManager(path);
}

void GrantActions::copyToPasteboard(const QString &text)
{
    // Picked at each call, so a pasteboard given in the services takes the place of the default
    // one.
    const auto pasteboard = m_services.pasteboard ? m_services.pasteboard : defaultPasteboard();
    pasteboard->setText(text);
}

void GrantActions::copyIdentifier(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    choose(*grant);
    copyToPasteboard(grant->app.bestIdentifier());
    setActionMessage(QStringLiteral("Identifier copied."));
}

void GrantActions::copyPath(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    choose(*grant);
    if (!grant->app.path) {
        setActionMessage(noPathMessage);
        return;
    }
    copyToPasteboard(*grant->app.path);
    setActionMessage(QStringLiteral("Path copied."));
}

QString GrantActions::permissionSummary(const Grant &grant) const
{
    // One "Label: value" line per item with no line break after the last, ready to paste. The
    // status comes from reviewStatus, so a due review shows here as well.
    return QStringList{
        QStringLiteral("App: ") + grant.app.bestDisplayName(),
        QStringLiteral("Identifier: ") + grant.app.bestIdentifier(),
        QStringLiteral("Permission: ") + grant.permission,
        QStringLiteral("State: ") + capitalized(grant.state),
        QStringLiteral("Status: ") + reviewStatus(grant),
        QStringLiteral("Modified: ") + shortDate(grant.lastModified),
    }.join(QLatin1Char('\n'));
}

void GrantActions::copySummary(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    choose(*grant);
    copyToPasteboard(permissionSummary(*grant));
    setActionMessage(QStringLiteral("Summary copied."));
}

// --- System Settings -------------------------------------------------------------------

QString GrantActions::privacyAnchor(const QString &service)
{
    // Several services can share a pane: audio capture leads to the screen capture anchor, and the
    // full and limited contacts services lead to the same anchor as the address book.
    static const QHash<QString, QString> anchors{
        {QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("Privacy_Accessibility")},
        {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("Privacy_ScreenCapture")},
        {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Privacy_AllFiles")},
        {QStringLiteral("kTCCServiceListenEvent"), QStringLiteral("Privacy_ListenEvent")},
        {QStringLiteral("kTCCServiceCamera"), QStringLiteral("Privacy_Camera")},
        {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Privacy_Microphone")},
        {QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("Privacy_Automation")},
        {QStringLiteral("kTCCServicePhotos"), QStringLiteral("Privacy_Photos")},
        {QStringLiteral("kTCCServiceAddressBook"), QStringLiteral("Privacy_Contacts")},
        {QStringLiteral("kTCCServiceCalendar"), QStringLiteral("Privacy_Calendars")},
        {QStringLiteral("kTCCServiceReminders"), QStringLiteral("Privacy_Reminders")},
        {QStringLiteral("kTCCServiceLocation"), QStringLiteral("Privacy_LocationServices")},
        {QStringLiteral("kTCCServiceSystemPolicyAppBundles"), QStringLiteral("Privacy_AppBundles")},
        {QStringLiteral("kTCCServiceAudioCapture"), QStringLiteral("Privacy_ScreenCapture")},
        {QStringLiteral("kTCCServiceContactsFull"), QStringLiteral("Privacy_Contacts")},
        {QStringLiteral("kTCCServiceContactsLimited"), QStringLiteral("Privacy_Contacts")},
        {QStringLiteral("kTCCServiceSystemPolicyDeveloperFiles"), QStringLiteral("Privacy_DeveloperFiles")},
    };
    // A service not in the table gets "Privacy", which makes the same link that
    // openPrivacySettings uses.
    return anchors.value(service, QStringLiteral("Privacy"));
}

bool GrantActions::openSettingsLink(const QString &link)
{
    const auto url = linkFromText(link);
    // False means either that the text was refused as a link, in which case the workspace is not
    // asked, or that the workspace could not open it. Callers treat both alike and go on to their
    // next choice.
    return url && m_services.workspace->openUrl(*url);
}

void GrantActions::openPermissionSettings(const QString &service)
{
    // If this link fails, the general route below takes over: "Notifications" has no entry in the
    // anchor table, so it ends at the "Privacy" anchor.
    if (service == QLatin1String("Notifications")
        && openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension")))
        return;
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?")
                         + privacyAnchor(service)))
        return;
    openPrivacySettings();
}

void GrantActions::openFullDiskAccessSettings()
{
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")))
        return;
    openPrivacySettings();
}

void GrantActions::openLoginItemsExtensions()
{
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension")))
        return;
    // Falls back to the System Settings app itself instead of the privacy pane the neighbouring
    // methods turn to.
    m_services.workspace->openUrl(QUrl::fromLocalFile(settingsAppPath));
}

void GrantActions::openSettingsExtension(const QString &identifier)
{
    // An identifier with a space or another character that linkFromText refuses is never sent to
    // the workspace; the privacy settings open instead.
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:") + identifier))
        return;
    openPrivacySettings();
}

void GrantActions::openPrivacyPane(const QString &anchor)
{
    const QString text = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor;
    const QUrl url(text, QUrl::StrictMode);
    // A space or other character a link cannot hold makes no valid URL.
    if (url.isValid() && !text.contains(QLatin1Char(' ')) && m_services.workspace->openUrl(url))
        return;
    openPrivacySettings();
}

void GrantActions::openPrivacySettings()
{
    // The end of the chain for the methods above that call it. If this link fails too, the app is
    // opened by its path, and that last result is not reported.
    if (m_services.workspace->openUrl(
            QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy"))))
        return;
    m_services.workspace->openUrl(QUrl::fromLocalFile(settingsAppPath));
}

// --- the report --------------------------------------------------------------------

SavePanelRequest GrantActions::exportPanelRequest()
{
    SavePanelRequest request;
    request.title = QStringLiteral("Export Report");
    request.message = QStringLiteral("Save a Markdown report of the permissions Quillmere can see, plus your notes.");
    request.fileName = QStringLiteral("Quillmere Report.md");
    request.nameFilters = {QStringLiteral("Markdown (*.md)")};
    request.canCreateDirectories = true;
    request.fileExtension = QStringLiteral("md");
    return request;
}

void GrantActions::exportMarkdown()
{
    if (!m_services.savePanel)
        return;
    // The text of this moment is written, whatever changes while the panel is open.
    const QByteArray report = markdownReport().toUtf8();
    // The panel may answer after this object is gone, so the callback holds a weak pointer and a
    // copy of the report instead of relying on members.
    QPointer<GrantActions> weak(this);
    m_services.savePanel->run(exportPanelRequest(), [weak, report](const std::optional<QString> &path) {
        // No path means that the user chose no file. In that case, or when this object no longer
        // exists, nothing is written and no message is set.
        if (!weak || !path)
            return;
        const auto failure = AtomicFile::write(*path, report);
        // Written, but its folder did not sync: the text says so.
        if (failure && failure->step == AtomicFile::Failure::Step::syncFolder)
            weak->setActionMessage(failure->message);
        else if (failure)
            weak->setActionMessage(QStringLiteral("Export failed: ") + failure->message);
        else
            weak->setActionMessage(QStringLiteral("Report exported."));
    });
}

void GrantActions::setActionMessage(const std::optional<QString> &message)
{
    // There is one message at a time: a later outcome replaces an earlier one. An empty optional
    // stands for no message.
    assignAndNotify(this, m_actionMessage, message, &GrantActions::actionMessageChanged);
}

QVariant GrantActions::actionMessageVariant() const
{
    return optionalText(m_actionMessage);
}

void GrantActions::setActionMessageVariant(const QVariant &value)
{
    // Goes through setActionMessage so that a value written through the property takes the same
    // assign and notify path as one set by the actions.
    setActionMessage(textFromVariant(value));
}

} // namespace qm
