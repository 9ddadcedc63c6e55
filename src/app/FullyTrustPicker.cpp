#include "FullyTrustPicker.h"

#include "AppModel.h"

namespace qm {

FullyTrustPicker::FullyTrustPicker(QObject *parent) : QObject(parent) {}

QObject *FullyTrustPicker::model() const
{
    return m_model.data();
}

void FullyTrustPicker::setModel(QObject *model)
{
    auto *appModel = qobject_cast<AppModel *>(model);
    if (appModel == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = appModel;
    if (m_model) {
        // What the candidates are made of: the apps with grants, which of
        // them are shown, and which are fully trusted already.
        for (const auto signal : {&AppModel::resultChanged, &AppModel::showAllPermissionsChanged,
                                  &AppModel::fullyTrustedAppKeysChanged})
            connect(m_model, signal, this, &FullyTrustPicker::refresh);
    }
    emit modelChanged();
    refresh();
}

void FullyTrustPicker::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

void FullyTrustPicker::refresh()
{
    m_candidates.setRows(m_model ? m_model->fullyTrustableApps(m_search) : QList<FullyTrustableApp>{});
}

} // namespace qm
