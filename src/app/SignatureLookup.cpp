#include "SignatureLookup.h"

#include "AppModel.h"
#include "Signatures.h"

namespace qm {

void SignatureLookup::connectModel(AppModel &model)
{
    connect(model.signatures(), &Signatures::verdictsChanged, this, &SignatureLookup::follow);
}

void SignatureLookup::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    follow();
}

void SignatureLookup::follow()
{
    std::optional<CodeSignature> verdict;
    bool failed = false;
    if (AppModel *model = appModel(); model && !m_path.isEmpty()) {
        const Signatures &signatures = *model->signatures();
        const auto it = signatures.verdicts().constFind(m_path);
        if (it != signatures.verdicts().cend())
            verdict = *it;
        else if (signatures.failed().contains(m_path))
            failed = true;
        else
            model->signatures()->load(m_path);
    }
    const QString trust = verdict ? CodeSignature::rawValue(verdict->trust) : QString();
    const QVariant signer = verdict && verdict->signer ? QVariant(*verdict->signer) : QVariant();
    if (verdict.has_value() == m_known && failed == m_failed && trust == m_trust && signer == m_signer)
        return;
    m_known = verdict.has_value();
    m_failed = failed;
    m_trust = trust;
    m_signer = signer;
    emit verdictChanged();
}

} // namespace qm
