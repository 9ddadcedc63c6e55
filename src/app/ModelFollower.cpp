/*
 * Finds the AppModel behind the object QML hands over and moves a follower's connections to it
 * before modelChanged and modelReplaced go out.
 */
#include "ModelFollower.h"

#include "AppModel.h"

namespace qm {

AppModel *modelOf(QObject *model)
{
    if (auto *source = qobject_cast<ModelSource *>(model))
        return source->sourceModel();
    return qobject_cast<AppModel *>(model);
}

QObject *ModelFollower::model() const
{
    return m_model.data();
}

void ModelFollower::setModel(QObject *model)
{
    auto *appModel = modelOf(model);
    if (appModel == m_model)
        return;
    if (m_model) {
        // The signals come from the model and from the objects it publishes.
        disconnect(m_model, nullptr, this, nullptr);
        // Only direct children are let go, so a connectModel that connects to anything deeper
        // would keep receiving the old model's signals.
        for (QObject *part : m_model->findChildren<QObject *>(Qt::FindDirectChildrenOnly))
            disconnect(part, nullptr, this, nullptr);
    }
    m_model = appModel;
    if (m_model)
        connectModel(*m_model);
    emit modelChanged();
    modelReplaced();
}

} // namespace qm
