/*
 * Turns a grant's id, a path or a service key into a step outside the app. The calls that take a
 * grant id look the grant up, emit grantChosen, then reach the pasteboard or the file manager and
 * post a status message; an unknown id ends them silently. The System Settings calls build a link,
 * try it, and fall back to a more general place when it does not open. Nothing is kept between
 * calls beyond the services and sources given at construction, so the calls need no particular
 * order.
 */
#include "Links.h"

#include "ActionTexts.h"
#include "GrantStanding.h"
#include "Journal.h"
#include "MissingPaths.h"
#include "Pasteboard.h"
#include "ReportText.h"
#include "ShownGrants.h"
#include "StatusMessage.h"
#include "Workspace.h"

#include <QHash>
#include <QUrl>

#include <cctype>

namespace qm {

namespace {

// Opened as a local file when the settings links have failed.
const QString settingsAppPath = QStringLiteral("/System/Applications/System Settings.app");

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
        // Only white space starts a new word, so "full-disk ACCESS" becomes "Full-disk Access":
        // the letter after the hyphen is lowered too.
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
        // Comes first because isLetterOrNumber() also accepts letters outside ASCII; past this
        // line it can only mean A-Z, a-z and 0-9.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        if (c.isLetterOrNumber() || allowed.contains(c))
            continue;
        // The bound keeps both digits inside the text: "%20" at the end passes, "%2" does not. The
        // digits themselves are then accepted as ordinary characters by the next two rounds.
        if (c == QLatin1Char('%') && i + 2 < text.size() && isxdigit(text.at(i + 1).unicode())
            && isxdigit(text.at(i + 2).unicode()))
            continue;
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    // "Privacy" alone is a valid relative URL, so the scheme is asked for separately. An empty
    // text passes the loop untouched and is refused here as not valid.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The pointers in the sources are not owned and are used without a null check, as is the
// workspace: they must be set and outlive this object. Only the pasteboard may be absent.
Links::Links(ActionServices services, std::shared_ptr<Workspace> workspace, Sources sources, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_workspace(std::move(workspace))
    , m_sources(std::move(sources))
{
}

std::optional<Grant> Links::actionGrant(const QString &grantID) const
{
    return m_sources.shown->displayedGrant(grantID);
}

QString Links::reviewStatus(const Grant &grant) const
{
    // Whether a review is due depends on the time and the zone, and both come from the journal, so
    // the summary follows the journal's clock.
    const JournalEntry journal = m_sources.journal->entry(grant);
    return journalStanding(journal.status,
                           journal.isReviewDue(m_sources.journal->now(), m_sources.journal->calendarZone()));
}

// --- Finder and pasteboard -----------------------------------------------------------

bool Links::canReveal(const Grant &grant) const
{
    // A grant without a path is turned down before the scan is asked about it.
    return grant.app.path && !m_sources.shown->isMissingAppOrFile(grant);
}

bool Links::canReveal(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && canReveal(*grant);
}

bool Links::canCopyPath(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && grant->app.path.has_value();
}

// The grant is selected before its path is looked at, so one without a path still becomes the
// selected one while the message explains why nothing else happens. An empty result means the
// caller is done: whatever had to be said has been said.
std::optional<QString> Links::chosenPath(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return std::nullopt;
    emit grantChosen(grant->id());
    if (!grant->app.path)
        m_sources.status->post(noPathMessage);
    return grant->app.path;
}

void Links::reveal(const QString &path)
{
    // The disk's own answer, not the scan's check: screenshot mode counts its
    // apps present though nothing of them is on this disk.
    if (path.isEmpty() || !pathExistsOnDisk(path)) {
        m_sources.status->post(QStringLiteral("This app is no longer on this Mac."));
        return;
    }
    m_workspace->revealInFileManager(path);
}

void Links::revealInFinder(const QString &grantID)
{
    // Without a path, chosenPath() has already posted its message; calling reveal() as well would
    // replace it with the one about a missing app.
    if (const auto path = chosenPath(grantID))
        reveal(*path);
}

void Links::revealPath(const QString &path)
{
    reveal(path);
}

void Links::copyToPasteboard(const QString &text)
{
    // Copies go to the default pasteboard when the services name none.
    const auto pasteboard = m_services.pasteboard ? m_services.pasteboard : defaultPasteboard();
    pasteboard->setText(text);
}

void Links::copyIdentifier(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    // The grant in hand is a copy returned by the lookup, so it can still be read below even if a
    // receiver of this signal changes which grants are displayed.
    emit grantChosen(grant->id());
    copyToPasteboard(grant->app.bestIdentifier());
    m_sources.status->post(QStringLiteral("Identifier copied."));
}

void Links::copyPath(const QString &grantID)
{
    const auto path = chosenPath(grantID);
    // Leaves the pasteboard as it was, and keeps "Path copied." from replacing the message that
    // there is no path.
    if (!path)
        return;
    copyToPasteboard(*path);
    m_sources.status->post(QStringLiteral("Path copied."));
}

QString Links::permissionSummary(const Grant &grant) const
{
    // One "Label: value" line per fact, with no line break after the last. Only the state is
    // recapitalized; names, identifiers and the permission are copied as they are.
    return QStringList{
        QStringLiteral("App: ") + grant.app.bestDisplayName(),
        QStringLiteral("Identifier: ") + grant.app.bestIdentifier(),
        QStringLiteral("Permission: ") + grant.permission,
        QStringLiteral("State: ") + capitalized(grant.state),
        QStringLiteral("Status: ") + reviewStatus(grant),
        QStringLiteral("Modified: ") + shortDate(grant.lastModified),
    }.join(QLatin1Char('\n'));
}

void Links::copySummary(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant)
        return;
    emit grantChosen(grant->id());
    copyToPasteboard(permissionSummary(*grant));
    m_sources.status->post(QStringLiteral("Summary copied."));
}

// --- System Settings -------------------------------------------------------------------

QString Links::privacyAnchor(const QString &service)
{
    // Several services may share a pane: audio capture opens the screen capture one, and the three
    // contacts keys all open Privacy_Contacts. A key not listed gets the plain "Privacy" anchor,
    // so the result is never empty.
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
    return anchors.value(service, QStringLiteral("Privacy"));
}

bool Links::openSettingsLink(const QString &link)
{
    // A text that cannot be a link and a link the workspace did not open both give false, so
    // callers need a single fallback for the two cases.
    const auto url = linkFromText(link);
    return url && m_workspace->openUrl(*url);
}

void Links::openPermissionSettings(const QString &service)
{
    // Notifications have a settings extension of their own. If that link fails, the call goes on
    // below like one for any unlisted service, with the anchor "Privacy".
    if (service == QLatin1String("Notifications")
        && openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension")))
        return;
    // For "kTCCServiceCamera" the link ends in "?Privacy_Camera".
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?")
                         + privacyAnchor(service)))
        return;
    openPrivacySettings();
}

void Links::openFullDiskAccessSettings()
{
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")))
        return;
    openPrivacySettings();
}

void Links::openLoginItemsExtensions()
{
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension")))
        return;
    // Falls back to the System Settings app itself, not to the privacy pane as the other links do,
    // since login items are not a privacy permission.
    m_workspace->openUrl(QUrl::fromLocalFile(settingsAppPath));
}

void Links::openSettingsExtension(const QString &identifier)
{
    // The identifier is joined unescaped; one holding a space, say, is refused by linkFromText()
    // and leads to the privacy settings.
    if (openSettingsLink(QStringLiteral("x-apple.systempreferences:") + identifier))
        return;
    openPrivacySettings();
}

void Links::openPrivacyPane(const QString &anchor)
{
    const QString text = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor;
    const QUrl url(text, QUrl::StrictMode);
    // A space or other character a link cannot hold makes no valid URL.
    if (url.isValid() && !text.contains(QLatin1Char(' ')) && m_workspace->openUrl(url))
        return;
    openPrivacySettings();
}

void Links::openPrivacySettings()
{
    // The last fallback of the other privacy links: the general pane first, then the app. The
    // result of the second attempt is dropped, so a failure there stays silent.
    if (m_workspace->openUrl(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy"))))
        return;
    m_workspace->openUrl(QUrl::fromLocalFile(settingsAppPath));
}

} // namespace qm
