#pragma once

#include "AppTrust.h"
#include "FullyTrustableAppListModel.h"
#include "Lists.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The state of the fully-trusted app picker: the search typed into it, and
// the candidates the lists offer whose name contains that search as typed.
// Follows the lists and the trust marks, so an app the user adds leaves the
// list at once.
class FullyTrustPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::Lists *lists READ lists WRITE setLists NOTIFY sourcesChanged)
    Q_PROPERTY(qm::AppTrust *trust READ trust WRITE setTrust NOTIFY sourcesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(qm::KeyedListModel *candidates READ candidates CONSTANT)

public:
    using QObject::QObject;

    Lists *lists() const { return m_lists; }
    void setLists(Lists *lists);
    AppTrust *trust() const { return m_trust; }
    void setTrust(AppTrust *trust);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    FullyTrustableAppListModel *candidates() { return &m_candidates; }

signals:
    void sourcesChanged();
    void searchChanged();

private:
    // The candidates made again from the lists; then searched.
    void refresh();
    // The kept candidates searched again: a keystroke asks the lists nothing.
    void applySearch();

    QPointer<Lists> m_lists;
    QPointer<AppTrust> m_trust;
    QString m_search;
    // Every candidate before the search, as the lists last offered them.
    QList<FullyTrustableApp> m_offered;
    FullyTrustableAppListModel m_candidates;
};

} // namespace qm
