#include "SelectedGrantDetail.h"

#include "ConfirmedActions.h"
#include "Journal.h"
#include "Links.h"
#include "ReportText.h"
#include "RiskBand.h"
#include "Selection.h"
#include "ShownGrants.h"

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

RawDetailListModel::RawDetailListModel(QObject *parent)
    : RecordListModel<RawDetailRow>(
          // Unused: rows are always given with their places as ids.
          [](const RawDetailRow &row) { return row.label; },
          {{"label", [](const RawDetailRow &row) { return QVariant(row.label); }},
           {"value", [](const RawDetailRow &row) { return QVariant(row.value); }}},
          parent)
{
}

// Rows are known by their place: a raw column may share its name with a
// fixed field, and the rows of one grant keep their order.
void RawDetailListModel::setDetailRows(const QList<RawDetailRow> &rows)
{
    QList<QString> ids;
    ids.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        ids.append(QString::number(i));
    setRows(rows, std::move(ids));
}

SelectedGrantDetail::SelectedGrantDetail(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_rawRows(new RawDetailListModel(this))
{
    followSelection();
}

void SelectedGrantDetail::followSelection()
{
    const std::optional<QString> &id = m_sources.selection->selectedGrantID();
    const ShownGrants &shown = *m_sources.shown;
    m_selected = id ? shown.displayedGrant(*id) : std::nullopt;
    if (!m_selected) {
        clear();
        return;
    }
    m_selectedOffers = {shown.isMissingAppOrFile(*m_selected), m_sources.links->canReveal(m_selected->id()),
                        m_sources.actions->canReset(*m_selected)};
    followJournal();
}

void SelectedGrantDetail::followJournal()
{
    // Only the entry can have changed: the grant in hand is still the one shown.
    if (m_selected)
        show(*m_selected, m_sources.journal->entry(*m_selected), m_selectedOffers);
}

QList<RawDetailRow> SelectedGrantDetail::detailRows(const Grant &grant)
{
    QList<RawDetailRow> rows{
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

void SelectedGrantDetail::show(const Grant &grant, const JournalEntry &entry, Offers offers)
{
    Facts facts{
        grant.id(),
        grant.service,
        grant.permission,
        grant.explanation,
        grant.riskBand(),
        grant.state,
        grant.app.bestDisplayName(),
        grant.app.isNamedByIdentifier(),
        grant.app.bestIdentifier(),
        grant.app.path,
        grant.automationTarget ? std::optional<QString>(grant.automationTarget->bestDisplayName()) : std::nullopt,
        shortDate(grant.lastModified),
    };
    Journal journal{entry.note, entry.status, entry.reviewDate};
    const bool newGrant = !(facts == m_facts);
    const bool newOffers = !(offers == m_offers);
    const bool newJournal = !(journal == m_journal);
    if (newGrant) {
        m_facts = std::move(facts);
        m_rawRows->setDetailRows(detailRows(grant));
    }
    m_offers = offers;
    m_journal = std::move(journal);
    // The facts first: a view that follows the grant starts over before it
    // reads the rest.
    if (newGrant)
        emit grantChanged();
    if (newOffers)
        emit offersChanged();
    if (newJournal)
        emit journalChanged();
    if (!m_hasGrant) {
        m_hasGrant = true;
        emit hasGrantChanged();
    }
}

void SelectedGrantDetail::clear()
{
    if (!m_hasGrant)
        return;
    m_hasGrant = false;
    emit hasGrantChanged();
}

} // namespace qm
