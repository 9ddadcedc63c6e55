#include "SignatureLookup.h"

#include "AppModel.h"

namespace qm {

QObject *SignatureLookup::model() const
{
    return m_model.data();
}

void SignatureLookup::setModel(QObject *model)
{
    auto *appModel = qobject_cast<AppModel *>(model);
    if (appModel == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = appModel;
    if (m_model)
        connect(m_model, &AppModel::signaturesChanged, this, &SignatureLookup::follow);
    emit modelChanged();
    follow();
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
    if (m_model && !m_path.isEmpty()) {
        const auto it = m_model->signatures().constFind(m_path);
        if (it != m_model->signatures().cend())
            verdict = *it;
        else
            m_model->loadSignature(m_path);
    }
    const QString trust = verdict ? CodeSignature::rawValue(verdict->trust) : QString();
    const QVariant signer = verdict && verdict->signer ? QVariant(*verdict->signer) : QVariant();
    if (verdict.has_value() == m_known && trust == m_trust && signer == m_signer)
        return;
    m_known = verdict.has_value();
    m_trust = trust;
    m_signer = signer;
    emit verdictChanged();
}

} // namespace qm
