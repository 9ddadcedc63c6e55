#pragma once

#include "IssueListModel.h"
#include "ModelFollower.h"
#include "SectionListModel.h"

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qm {

// What the window's frame reads of the model in a form QML can use: the
// sidebar's sections, the issue bar's summaries and the window state. Holds
// no state of its own beyond these derived values.
class WindowState : public qm::ModelFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::SectionListModel *sections READ sections CONSTANT)
    Q_PROPERTY(qm::IssueListModel *issues READ issues CONSTANT)
    Q_PROPERTY(bool appStoreMode READ appStoreMode NOTIFY modelChanged)
    Q_PROPERTY(bool extensionsEnabled READ extensionsEnabled NOTIFY modelChanged)
    Q_PROPERTY(bool hasAccessIssue READ hasAccessIssue NOTIFY issuesChanged)
    Q_PROPERTY(bool showIssueBar READ showIssueBar NOTIFY issuesChanged)
    Q_PROPERTY(bool showFullDiskAccessState READ showFullDiskAccessState NOTIFY issuesChanged)
    Q_PROPERTY(bool resultHasIssues READ resultHasIssues NOTIFY issuesChanged)
    // Where the save dialog starts.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

public:
    explicit WindowState(QObject *parent = nullptr);

    SectionListModel *sections() { return &m_sections; }
    IssueListModel *issues() { return &m_issues; }
    bool appStoreMode() const;
    bool extensionsEnabled() const;
    bool hasAccessIssue() const { return m_hasAccessIssue; }
    bool showIssueBar() const;
    bool showFullDiskAccessState() const;
    bool resultHasIssues() const;
    static QUrl homeFolder();

    // A sidebar pick; picking the current section again writes nothing.
    Q_INVOKABLE void selectSection(const QString &section);
    // The sections whose lists the shared search field filters.
    Q_INVOKABLE static bool isSearchable(const QString &section);

signals:
    void issuesChanged();

private:
    void connectModel(AppModel &model) override;
    void modelReplaced() override;
    void refreshIssues();

    SectionListModel m_sections;
    IssueListModel m_issues;
    bool m_hasAccessIssue = false;
};

} // namespace qm
