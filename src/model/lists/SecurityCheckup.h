#pragma once

#include "InstalledAppListModel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qm {

// What the App Security pane shows: the checkup's three lists narrowed by
// the pane's own search, as one list, and the summary of the unfiltered
// lists. The model hands it the whole lists after each change; the search is
// applied here, so typing never asks the model for anything.
class SecurityCheckup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int total READ total NOTIFY summaryChanged)
    Q_PROPERTY(int flagged READ flagged NOTIFY summaryChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    // The summary warns (orange) rather than reassures (green).
    Q_PROPERTY(bool summaryWarns READ summaryWarns NOTIFY summaryChanged)
    // The three lists in one, in that order, each row with its `section` and
    // the first of each with the section's `heading`: what the pane's one
    // list view shows.
    Q_PROPERTY(qm::KeyedListModel *rows READ rows CONSTANT)

public:
    explicit SecurityCheckup(QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);

    int total() const { return m_total; }
    int flagged() const { return int(m_needingLook.size()); }
    QString summary() const;
    bool summaryWarns() const { return flagged() > 0; }

    InstalledAppListModel *rows() { return &m_rowsModel; }
    // The unfiltered row of the app at this path, if the checkup covers it.
    std::optional<InstalledAppRow> rowOf(const QString &path) const;

    // The unfiltered lists; total counts every app the checkup covers.
    void setLists(int total, QList<InstalledAppRow> needingLook, QList<InstalledAppRow> trustedByYou,
                  QList<InstalledAppRow> identified);

    // The rows whose app name, or else whose signer name, contains the query
    // trimmed of spaces and tabs; all rows for an empty query.
    static QList<InstalledAppRow> matching(const QList<InstalledAppRow> &rows, const QString &query);

signals:
    void queryChanged();
    void summaryChanged();
    // The unfiltered lists were handed over again.
    void listsChanged();

private:
    void applyQuery();

    QString m_query;
    int m_total = 0;
    QList<InstalledAppRow> m_needingLook;
    QList<InstalledAppRow> m_trustedByYou;
    QList<InstalledAppRow> m_identified;
    InstalledAppListModel m_rowsModel;
};

} // namespace qm
