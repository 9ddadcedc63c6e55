#pragma once

#include "AppSettings.h"
#include "Baseline.h"
#include "IssueListModel.h"
#include "Journal.h"
#include "ShownScan.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

// What the issue bar and the window's states read of the last scan's issues
// and of the stores that could not be written: the summary lines, whether a
// store was refused, whether the bar shows, and whether the Full Disk Access
// page stands in for the main layout. Derived values only.
class IssueBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::ShownScan *scan READ scan WRITE setScan NOTIFY sourcesChanged)
    Q_PROPERTY(qm::Journal *journal READ journal WRITE setJournal NOTIFY sourcesChanged)
    Q_PROPERTY(qm::Baseline *baseline READ baseline WRITE setBaseline NOTIFY sourcesChanged)
    Q_PROPERTY(qm::AppSettings *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(qm::IssueListModel *issues READ issues CONSTANT)
    Q_PROPERTY(bool hasAccessIssue READ hasAccessIssue NOTIFY issuesChanged)
    Q_PROPERTY(bool showIssueBar READ showIssueBar NOTIFY issuesChanged)
    Q_PROPERTY(bool showFullDiskAccessState READ showFullDiskAccessState NOTIFY issuesChanged)
    Q_PROPERTY(bool resultHasIssues READ resultHasIssues NOTIFY issuesChanged)

public:
    using QObject::QObject;

    ShownScan *scan() const { return m_scan; }
    void setScan(ShownScan *scan);
    Journal *journal() const { return m_journal; }
    void setJournal(Journal *journal);
    Baseline *baseline() const { return m_baseline; }
    void setBaseline(Baseline *baseline);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);

    IssueListModel *issues() { return &m_issues; }
    bool hasAccessIssue() const { return m_hasAccessIssue; }
    bool showIssueBar() const;
    bool showFullDiskAccessState() const;
    bool resultHasIssues() const;

signals:
    void sourcesChanged();
    void issuesChanged();

private:
    // Follows `source`'s change signal in place of the one it replaces.
    template <typename Object, typename Signal>
    void follow(QPointer<Object> &field, Object *source, Signal changed, void (IssueBarState::*slot)());
    void refreshIssues();

    QPointer<ShownScan> m_scan;
    QPointer<Journal> m_journal;
    QPointer<Baseline> m_baseline;
    QPointer<AppSettings> m_settings;
    IssueListModel m_issues;
    bool m_hasAccessIssue = false;
};

} // namespace qm
