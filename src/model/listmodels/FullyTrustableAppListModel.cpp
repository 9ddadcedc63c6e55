/*
 * Exposes FullyTrustableApp records to a view, with the key serving both as the row's identity and
 * as the id and key roles; list updates come from the base class, and countText() stays empty
 * until an owner sets a noun.
 */
#include "FullyTrustableAppListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<FullyTrustableApp>::Role;

QList<Role> fullyTrustableAppRoles()
{
    // An app without a path gives a null value here, which differs from empty text.
    return {
        {"id", [](const FullyTrustableApp &r) { return QVariant(r.key); }},
        {"key", [](const FullyTrustableApp &r) { return QVariant(r.key); }},
        {"name", [](const FullyTrustableApp &r) { return QVariant(r.name); }},
        {"nameIsIdentifier", [](const FullyTrustableApp &r) { return QVariant(r.nameIsIdentifier); }},
        {"path", [](const FullyTrustableApp &r) { return optionalRole(r.path); }},
    };
}

} // namespace

FullyTrustableAppListModel::FullyTrustableAppListModel(QObject *parent)
    : RecordListModel<FullyTrustableApp>([](const FullyTrustableApp &row) { return row.key; },
                                         fullyTrustableAppRoles(), parent)
{
}

} // namespace qm
