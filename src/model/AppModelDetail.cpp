#include "AppModel.h"

#include "IsoDate.h"
#include "ReportText.h"

#include <QVariantList>

#include <algorithm>

namespace qm {

namespace {

// Character by character by code point: a supplementary-plane character
// sorts after every character of the basic plane, unlike UTF-16 order.
bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

} // namespace

QList<std::pair<QString, QString>> AppModel::rawDetailRows(const Grant &grant)
{
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("source"), grant.sourceDatabase},
        {QStringLiteral("service"), grant.service},
        {QStringLiteral("client"), grant.client},
        {QStringLiteral("client_type"), grant.clientType ? QString::number(*grant.clientType) : QString()},
        {QStringLiteral("identity_kind"), grant.identityKind},
        {QStringLiteral("app_path"), grant.app.path.value_or(QString())},
    };
    if (grant.automationTarget)
        rows.append({QStringLiteral("automation_target"), grant.automationTarget->bestIdentifier()});
    const QMap<QString, QString> fields = grant.rawFields();
    QStringList keys = fields.keys();
    std::sort(keys.begin(), keys.end(), codePointLess);
    for (const QString &key : std::as_const(keys))
        rows.append({key, fields.value(key)});
    return rows;
}

QVariantMap AppModel::grantDetail(const AppModel &model, const Grant &grant)
{
    const JournalEntry journal = model.entry(grant);
    QVariantList raw;
    for (const auto &[label, value] : rawDetailRows(grant))
        raw.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return {
        {QStringLiteral("id"), grant.id()},
        {QStringLiteral("service"), grant.service},
        {QStringLiteral("permission"), grant.permission},
        {QStringLiteral("explanation"), grant.explanation},
        {QStringLiteral("riskBand"), riskBandRawValue(grant.riskBand())},
        {QStringLiteral("state"), grant.state},
        {QStringLiteral("appName"), grant.app.bestDisplayName()},
        {QStringLiteral("appIdentifier"), grant.app.bestIdentifier()},
        {QStringLiteral("appPath"), optionalRole(grant.app.path)},
        {QStringLiteral("targetName"),
         grant.automationTarget ? QVariant(grant.automationTarget->bestDisplayName()) : QVariant()},
        {QStringLiteral("modified"), shortDate(grant.lastModified)},
        {QStringLiteral("isMissing"), model.isMissingAppOrFile(grant)},
        {QStringLiteral("canReveal"), model.canReveal(grant)},
        {QStringLiteral("canReset"), model.canResetPermission(grant)},
        {QStringLiteral("note"), journal.note},
        {QStringLiteral("status"), journalStatusRawValue(journal.status)},
        {QStringLiteral("reviewDate"), journal.reviewDate ? QVariant(*journal.reviewDate) : QVariant()},
        {QStringLiteral("raw"), raw},
    };
}

QVariantList AppModel::removedGrantRows() const
{
    QVariantList rows;
    for (const GrantSnapshotEntry &removed : m_removedGrants) {
        rows.append(QVariantMap{
            {QStringLiteral("key"), removed.key},
            {QStringLiteral("appName"), removed.appName},
            {QStringLiteral("identifier"), removed.identifier},
            {QStringLiteral("permission"), removed.permission},
        });
    }
    return rows;
}

QVariant AppModel::selectedGrantDetail()
{
    if (!m_detailWired) {
        m_detailWired = true;
        for (const auto signal : {&AppModel::selectedGrantIDChanged, &AppModel::resultChanged,
                                  &AppModel::journalEntriesChanged, &AppModel::listsUpdated})
            connect(this, signal, this, &AppModel::selectedGrantDetailChanged);
    }
    const auto grant = selectedGrant();
    return grant ? QVariant(grantDetail(*this, *grant)) : QVariant();
}

} // namespace qm
