/*
 * Picks the app a detail pane shows, works out its content and announces what differs from what
 * was shown before. A change of pick is put off through m_later, while new lists, and a search
 * where it matters, call update() at once. update() chooses the group, appDetailContent() gathers
 * its content from the row context, and show() fills the list models and compares the facts. The
 * getters read m_facts, which also serves as the old side of that comparison.
 */
#include "AppGroupDetail.h"

#include "AppGroupListModel.h"
#include "RowContextSource.h"
#include "Selection.h"
#include "ShownGrants.h"

#include <algorithm>

namespace qm {

namespace {

std::optional<AppGroup> groupWithId(const QList<AppGroup> &groups, const QString &id)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&id](const AppGroup &g) { return g.id == id; });
    return it == groups.cend() ? std::nullopt : std::optional<AppGroup>(*it);
}

} // namespace

// The list models are made once and owned as children, so the CONSTANT properties stay true: later
// updates change their rows, not the pointers.
AppGroupDetail::AppGroupDetail(Pane pane, Sources sources, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
    , m_sources(sources)
    , m_granted(new GrantListModel(this))
    , m_turnedOff(new GrantListModel(this, GrantListModel::Shown::asRefused))
    , m_refused(new GrantListModel(this, GrantListModel::Shown::asRefused))
    , m_extensions(new InstalledExtensionListModel(this))
{
}

QList<InstalledExtension> AppGroupDetail::extensionsOf(const QList<InstalledExtension> &all, const AppGroup &group)
{
    QList<InstalledExtension> mine;
    for (const InstalledExtension &extension : all) {
        // One match is enough, and an extension that matches both ways is still added once. The
        // path test needs a path on both sides, so two absent paths do not count as a match.
        const bool byBundle = extension.parentBundleID && *extension.parentBundleID == group.identifier;
        const bool byPath = group.path && extension.parentAppPath && *extension.parentAppPath == *group.path;
        if (byBundle || byPath)
            mine.append(extension);
    }
    // Extensions equal in both type order and identifier keep the order they came in.
    std::stable_sort(mine.begin(), mine.end(), [](const InstalledExtension &a, const InstalledExtension &b) {
        if (a.typeOrder != b.typeOrder)
            return a.typeOrder < b.typeOrder;
        return a.extensionBundleID < b.extensionBundleID;
    });
    return mine;
}

std::optional<AppGroup> AppGroupDetail::appShown(const QList<AppGroup> &groups, const std::optional<QString> &key,
                                                 const std::optional<AppGroup> &firstListed)
{
    // A picked key that no group has gives nothing rather than the first row, so the pane goes
    // empty instead of jumping to another app.
    return key ? groupWithId(groups, *key) : firstListed;
}

std::optional<AppGroup> AppGroupDetail::trustedAppShown(const RowContext &context, const QList<AppGroup> &groups,
                                                        const std::optional<QString> &key)
{
    // The pick is not checked for trust, so an app that loses its mark while picked stays shown.
    if (key)
        return groupWithId(groups, *key);
    const auto first = std::find_if(groups.cbegin(), groups.cend(),
                                    [&context](const AppGroup &g) { return context.isTrusted(g.id); });
    return first == groups.cend() ? std::nullopt : std::optional<AppGroup>(*first);
}

void AppGroupDetail::followSelection()
{
    // Lists made meanwhile have shown the pick already.
    m_later.ask();
}

void AppGroupDetail::followLists()
{
    update();
}

void AppGroupDetail::followSearch()
{
    // Only the Apps pane's first row, shown while no app is picked, follows
    // the search; a picked app is looked up unsearched.
    if (m_pane == Pane::apps && !m_sources.selection->selectedAppKey())
        update();
}

void AppGroupDetail::update()
{
    // This showing also answers a request still waiting from followSelection().
    m_later.done();
    const RowContext context = m_sources.rows->rowContext();
    const QList<AppGroup> &groups = m_sources.shown->appGroups();
    const Selection &selection = *m_sources.selection;
    // Returns before m_sources.listed is touched, as the trusted apps pane has no such list.
    if (m_pane == Pane::trustedApps) {
        show(appDetailContent(context, trustedAppShown(context, groups, selection.selectedTrustedAppKey())));
        return;
    }
    std::optional<AppGroup> firstListed;
    // With no pick and an empty list, firstListed stays empty and the pane shows no group.
    if (!selection.selectedAppKey() && !m_sources.listed->rows().isEmpty())
        firstListed = *m_sources.listed->rows().first().group;
    show(appDetailContent(context, appShown(groups, selection.selectedAppKey(), firstListed)));
}

void AppGroupDetail::show(const Content &content)
{
    // Without a group the facts keep their defaults, so going from an app to none counts as a
    // change of app key below.
    Facts facts;
    if (const auto &group = content.group) {
        facts.hasGroup = true;
        facts.appKey = group->id;
        facts.name = group->name;
        facts.nameIsIdentifier = group->nameIsIdentifier;
        facts.identifier = group->identifier;
        facts.path = group->path;
        facts.pathExists = content.pathExists;
        facts.isTrusted = content.isTrusted;
        facts.isFullyTrusted = content.isFullyTrusted;
        facts.extensionsPending = content.extensionsPending;
    }
    // Another app's grants take the rows where the last app's stood, so the
    // pane keeps the rows it made rather than making a row per grant anew;
    // the same app's grants are followed by id.
    if (facts.appKey != m_facts.appKey) {
        m_granted->setRowsByPlace(content.granted);
        m_turnedOff->setRowsByPlace(content.turnedOff);
        m_refused->setRowsByPlace(content.refused);
    } else {
        m_granted->setRows(content.granted);
        m_turnedOff->setRows(content.turnedOff);
        m_refused->setRows(content.refused);
    }
    m_extensions->setRows(content.extensions);
    const bool marksDiffer =
        facts.isTrusted != m_facts.isTrusted || facts.isFullyTrusted != m_facts.isFullyTrusted;
    // A copy of the new facts with the old trust marks, so that comparing it finds differences in
    // the other facts alone. If only isTrusted goes from false to true, marksDiffer is true and
    // othersDiffer is false, and trustChanged() is the one signal sent.
    Facts untrusted = facts;
    untrusted.isTrusted = m_facts.isTrusted;
    untrusted.isFullyTrusted = m_facts.isFullyTrusted;
    const bool othersDiffer = untrusted != m_facts;
    // Stored before either signal, because whoever handles them reads the new values through the
    // getters.
    m_facts = std::move(facts);
    if (othersDiffer)
        emit changed();
    if (marksDiffer)
        emit trustChanged();
}

AppGroupDetail::Content appDetailContent(const RowContext &context, const std::optional<AppGroup> &group)
{
    AppGroupDetail::Content content;
    content.group = group;
    if (!group)
        return content;
    content.pathExists = !context.isMissing(group->path);
    content.isTrusted = context.isTrusted(group->id);
    content.isFullyTrusted = context.fullyTrustedAppKeys.contains(group->id);
    content.extensionsPending = context.extensionsPending;
    SharedGrants turnedOff;
    SharedGrants refused;
    // A denied grant counts as turned off only when its change marker is disabled; one with
    // another kind of change or none is refused. Of three denied grants with one so marked, one
    // goes to turnedOff and two to refused.
    for (const SharedGrant &grant : group->denied.shared()) {
        if (context.changeKind(*grant) == GrantChangeKind::disabled)
            turnedOff.append(grant);
        else
            refused.append(grant);
    }
    content.granted = grantRows(context, group->granted);
    content.turnedOff = grantRows(context, turnedOff);
    content.refused = grantRows(context, refused);
    // Without an extension list the section stays empty, and extensionsPending is what tells a
    // search still running from an app that has none.
    if (context.extensions)
        content.extensions = AppGroupDetail::extensionsOf(*context.extensions, *group);
    return content;
}

} // namespace qm
