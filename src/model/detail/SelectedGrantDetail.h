#pragma once

#include "Grant.h"
#include "GrantListModel.h"
#include "JournalEntry.h"
#include "JournalStatus.h"
#include "KeyedListModel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace qm {

class ConfirmedActions;
class Journal;
class Links;
class Selection;
class ShownGrants;

// One line of the Raw section: a field's name and its value as text.
struct RawDetailRow {
    QString label;
    QString value;

    bool operator==(const RawDetailRow &) const = default;
};

// The Raw section's rows, by place. Roles: label, value.
class RawDetailListModel final : public RecordListModel<RawDetailRow> {
public:
    explicit RawDetailListModel(QObject *parent = nullptr);
    void setDetailRows(const QList<RawDetailRow> &rows);
};

// The grant the detail pane shows, the one selected: its facts, what the
// pane may offer, its journal entry and its raw rows. Each part announces its own changes and
// only when a value differs, so a keystroke in the note touches `note`
// alone and the Raw section keeps its rows and its scroll. When the
// selection goes, the last grant's values stay until another is shown, so
// the pane never reads a half-cleared grant while it is taken down.
class SelectedGrantDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasGrant READ hasGrant NOTIFY hasGrantChanged)
    Q_PROPERTY(QString id READ id NOTIFY grantChanged)
    Q_PROPERTY(QString service READ service NOTIFY grantChanged)
    Q_PROPERTY(QString permission READ permission NOTIFY grantChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY grantChanged)
    // "high", "medium", "low" or "unknown".
    Q_PROPERTY(qm::Risk::RiskBand riskBand READ riskBand NOTIFY grantChanged)
    Q_PROPERTY(QString state READ state NOTIFY grantChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY grantChanged)
    // The app name is its bundle identifier or its path.
    Q_PROPERTY(bool appNameIsIdentifier READ appNameIsIdentifier NOTIFY grantChanged)
    Q_PROPERTY(QString appIdentifier READ appIdentifier NOTIFY grantChanged)
    // The app's path, or null.
    Q_PROPERTY(QVariant appPath READ appPath NOTIFY grantChanged)
    // The automation target's name, or null.
    Q_PROPERTY(QVariant targetName READ targetName NOTIFY grantChanged)
    // The last-modified date as the pane shows it.
    Q_PROPERTY(QString modified READ modified NOTIFY grantChanged)
    Q_PROPERTY(bool isMissing READ isMissing NOTIFY offersChanged)
    Q_PROPERTY(bool canReveal READ canReveal NOTIFY offersChanged)
    Q_PROPERTY(bool canReset READ canReset NOTIFY offersChanged)
    // The pane offers "Disable this permission" rather than "Remove in Settings".
    Q_PROPERTY(bool offersDisable READ offersDisable NOTIFY offersChanged)
    Q_PROPERTY(QString note READ note NOTIFY journalChanged)
    Q_PROPERTY(qm::JournalStatuses::JournalStatus status READ status NOTIFY journalChanged)
    // The status asks for a review date (review later).
    Q_PROPERTY(bool asksReviewDate READ asksReviewDate NOTIFY journalChanged)
    // The review date, or null.
    Q_PROPERTY(QVariant reviewDate READ reviewDate NOTIFY journalChanged)
    Q_PROPERTY(qm::KeyedListModel *rawRows READ rawRows CONSTANT)

public:
    // What the pane may offer for the grant, as the model judges it.
    struct Offers {
        bool isMissing = false;
        bool canReveal = false;
        bool canReset = false;
        bool operator==(const Offers &) const = default;
    };

    // What it reads: the selection names the grant, the scan finds it and
    // says whether its app is there, the links and the actions say what the
    // pane may offer, the journal holds its entry.
    struct Sources {
        const Selection *selection = nullptr;
        const ShownGrants *shown = nullptr;
        const Journal *journal = nullptr;
        const Links *links = nullptr;
        const ConfirmedActions *actions = nullptr;
    };

    explicit SelectedGrantDetail(Sources sources, QObject *parent = nullptr);

    // Looks the selected grant up again: the selection, the grants or their
    // app paths changed.
    void followSelection();
    // Shows the grant in hand again with its entry as the journal has it now.
    void followJournal();

    // The fixed fields, then every raw column in code-point order of its name.
    static QList<RawDetailRow> detailRows(const Grant &grant);

    bool hasGrant() const { return m_hasGrant; }
    const QString &id() const { return m_facts.id; }
    const QString &service() const { return m_facts.service; }
    const QString &permission() const { return m_facts.permission; }
    const QString &explanation() const { return m_facts.explanation; }
    RiskBand riskBand() const { return m_facts.riskBand; }
    const QString &state() const { return m_facts.state; }
    const QString &appName() const { return m_facts.appName; }
    bool appNameIsIdentifier() const { return m_facts.appNameIsIdentifier; }
    const QString &appIdentifier() const { return m_facts.appIdentifier; }
    QVariant appPath() const { return optionalRole(m_facts.appPath); }
    QVariant targetName() const { return optionalRole(m_facts.targetName); }
    const QString &modified() const { return m_facts.modified; }
    bool isMissing() const { return m_offers.isMissing; }
    bool canReveal() const { return m_offers.canReveal; }
    bool canReset() const { return m_offers.canReset; }
    bool offersDisable() const { return qm::offersDisable(m_offers.isMissing, m_offers.canReset); }
    const QString &note() const { return m_journal.note; }
    JournalStatus status() const { return m_journal.status; }
    bool asksReviewDate() const { return m_journal.status == JournalStatus::reviewLater; }
    QVariant reviewDate() const { return m_journal.reviewDate ? QVariant(*m_journal.reviewDate) : QVariant(); }
    KeyedListModel *rawRows() const { return m_rawRows; }

signals:
    void hasGrantChanged();
    void grantChanged();
    void offersChanged();
    void journalChanged();

private:
    void show(const Grant &grant, const JournalEntry &entry, Offers offers);
    void clear();

    struct Facts {
        QString id;
        QString service;
        QString permission;
        QString explanation;
        RiskBand riskBand = RiskBand::unknown;
        QString state;
        QString appName;
        bool appNameIsIdentifier = false;
        QString appIdentifier;
        std::optional<QString> appPath;
        std::optional<QString> targetName;
        QString modified;
        bool operator==(const Facts &) const = default;
    };
    struct Journal {
        QString note;
        JournalStatus status = JournalStatus::unknown;
        std::optional<QDateTime> reviewDate;
        bool operator==(const Journal &) const = default;
    };

    Sources m_sources;
    // The grant shown, and what the pane offers for it.
    std::optional<Grant> m_selected;
    Offers m_selectedOffers;
    bool m_hasGrant = false;
    Facts m_facts;
    Offers m_offers;
    Journal m_journal;
    RawDetailListModel *m_rawRows;
};

} // namespace qm
