#pragma once

#include "CodeSignature.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace qm {

class TaskRunner;

// The code-signature verdicts of app bundles: checked one path at a time on a
// work runner when a view first asks, kept until dropped (a forced rescan of
// the installed apps may find updated bundles), and the checks still running.
class Signatures : public QObject {
    Q_OBJECT

public:
    using Check = std::function<CodeSignature(const QString &appPath)>;

    Signatures(std::shared_ptr<TaskRunner> runner, Check check, QObject *parent = nullptr);

    const QHash<QString, CodeSignature> &verdicts() const { return m_verdicts; }
    // Paths whose check failed since the verdicts were last dropped.
    const QSet<QString> &failed() const { return m_failed; }
    const QSet<QString> &pending() const { return m_pending; }

    // Starts the check of this path unless it is known, running or failed
    // since the last drop; an empty path asks for nothing.
    Q_INVOKABLE void load(const QString &path);
    // Forgets every verdict and ignores the checks still running.
    void drop();

signals:
    // Announced also when a drop found no verdict but checks still running:
    // whoever waits for a dropped check asks again.
    void verdictsChanged();

private:
    std::shared_ptr<TaskRunner> m_runner;
    Check m_check;
    QHash<QString, CodeSignature> m_verdicts;
    QSet<QString> m_failed;
    QSet<QString> m_pending;
    // Counts the drops; a check hands back only into its own.
    int m_generation = 0;
};

} // namespace qm
