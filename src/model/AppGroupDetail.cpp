/*
 * Fills an app's detail pane. refresh() asks the source function for the group to show, and show()
 * splits its grants into granted, turned off and refused lists, adds its extensions and compares
 * the header facts with the last ones.
 */
#include "AppGroupDetail.h"

#include "AppModel.h"

#include <QFileInfo>

#include <algorithm>

namespace qm {

AppGroupDetail::AppGroupDetail(const AppModel &model, Source source, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_source(std::move(source))
    , m_granted(new GrantListModel(this))
    , m_turnedOff(new GrantListModel(this))
    , m_refused(new GrantListModel(this))
    , m_extensions(new InstalledExtensionListModel(this))
{
}

QList<InstalledExtension> AppGroupDetail::extensionsOf(const QList<InstalledExtension> &all, const AppGroup &group)
{
    QList<InstalledExtension> mine;
    for (const InstalledExtension &extension : all) {
        // Either link is enough: the parent's bundle identifier or its path. An absent optional on
        // either side matches nothing, so two missing paths do not count as equal.
        const bool byBundle = extension.parentBundleID && *extension.parentBundleID == group.identifier;
        const bool byPath = group.path && extension.parentAppPath && *extension.parentAppPath == *group.path;
        if (byBundle || byPath)
            mine.append(extension);
    }
    // Type order comes first, then the bundle identifier; extensions equal in both keep their
    // incoming order.
    std::stable_sort(mine.begin(), mine.end(), [](const InstalledExtension &a, const InstalledExtension &b) {
        if (a.typeOrder != b.typeOrder)
            return a.typeOrder < b.typeOrder;
        return a.extensionBundleID < b.extensionBundleID;
    });
    return mine;
}

void AppGroupDetail::refresh()
{
    show(m_source());
}

void AppGroupDetail::show(const std::optional<AppGroup> &group)
{
    // These start empty, so a call without a group clears the lists and resets the facts.
    Facts facts;
    QList<Grant> turnedOff;
    QList<Grant> refused;
    QList<InstalledExtension> extensions;
    if (group) {
        facts.hasGroup = true;
        facts.appKey = group->id;
        facts.name = group->name;
        facts.identifier = group->identifier;
        facts.path = group->path;
        facts.pathExists = group->path && QFileInfo::exists(*group->path);
        facts.isTrusted = m_model.isTrusted(group->id);
        facts.isFullyTrusted = m_model.isFullyTrusted(group->id);
        for (const Grant &grant : group->denied) {
            // A denied grant with no change kind is not equal to disabled, so it goes to the
            // refused list.
            if (m_model.changeKind(grant) == GrantChangeKind::disabled)
                turnedOff.append(grant);
            else
                refused.append(grant);
        }
        if (m_model.config().extensionsEnabled)
            extensions = extensionsOf(m_model.extensions(), *group);
    }
    m_granted->setRows(m_model.grantRows(group ? group->granted : QList<Grant>()));
    m_turnedOff->setRows(m_model.grantRows(turnedOff));
    m_refused->setRows(m_model.grantRows(refused));
    m_extensions->setRows(extensions);
    // The rows are replaced on each call, before the signal, so a receiver of changed() reads the
    // new lists. A grant added to the same app changes the rows but need not change the facts, and
    // then changed() stays silent.
    if (facts != m_facts) {
        m_facts = std::move(facts);
        emit changed();
    }
}

} // namespace qm
