#include "Signatures.h"

#include "TaskRunner.h"

#include <utility>

namespace qm {

Signatures::Signatures(std::shared_ptr<TaskRunner> runner, Check check, QObject *parent)
    : QObject(parent), m_runner(std::move(runner)), m_check(std::move(check))
{
}

void Signatures::load(const QString &path)
{
    // A check that failed is asked again after the next drop (Refresh), not
    // by every row that looks: each would fail and redraw the others.
    if (path.isEmpty() || m_verdicts.contains(path) || m_pending.contains(path) || m_failed.contains(path))
        return;
    m_pending.insert(path);
    const int generation = m_generation;
    runThenHandBack(*m_runner, TaskRunner::Priority::utility, this, [check = m_check, path] { return check(path); },
                    [path, generation](Signatures &self, TaskResult<CodeSignature> signature) {
                        // A check started before the drop may have read the old bundle.
                        if (generation != self.m_generation)
                            return;
                        self.m_pending.remove(path);
                        if (signature)
                            self.m_verdicts.insert(path, *signature);
                        else
                            self.m_failed.insert(path);
                        emit self.verdictsChanged();
                    });
}

void Signatures::drop()
{
    ++m_generation;
    // A dropped check never hands back, so whoever waits for it must hear of
    // the drop to ask again, even when no verdict was held yet.
    const bool anyPending = !m_pending.isEmpty();
    m_pending.clear();
    if (m_verdicts.isEmpty() && m_failed.isEmpty() && !anyPending)
        return;
    m_verdicts.clear();
    m_failed.clear();
    emit verdictsChanged();
}

} // namespace qm
