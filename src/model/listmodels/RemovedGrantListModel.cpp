/*
 * Sets up a list model of snapshot entries, with the entry's key as row key and four of its fields
 * as roles.
 */
#include "RemovedGrantListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<GrantSnapshotEntry>::Role;

QList<Role> removedGrantRoles()
{
    return {
        {"key", [](const GrantSnapshotEntry &e) { return QVariant(e.key); }},
        {"appName", [](const GrantSnapshotEntry &e) { return QVariant(e.appName); }},
        {"identifier", [](const GrantSnapshotEntry &e) { return QVariant(e.identifier); }},
        {"permission", [](const GrantSnapshotEntry &e) { return QVariant(e.permission); }},
    };
}

} // namespace

RemovedGrantListModel::RemovedGrantListModel(QObject *parent)
    : RecordListModel<GrantSnapshotEntry>([](const GrantSnapshotEntry &e) { return e.key; }, removedGrantRoles(),
                                          parent)
{
    // The base constructor is given the key, the roles and the parent but no noun, so the noun is
    // set afterwards.
    setCountNoun(QStringLiteral("permission"));
}

} // namespace qm
