#include "SavePanel.h"

namespace qm {

void DialogSavePanel::run(const SavePanelRequest &request, Completion completion)
{
    if (m_completion)
        finish(std::nullopt);
    m_request = request;
    m_completion = std::move(completion);
    emit isOpenChanged();
    emit requested(request.title, request.message, request.fileName, request.nameFilters);
}

void DialogSavePanel::accept(const QUrl &file)
{
    QString path;
    if (file.isLocalFile())
        path = file.toLocalFile();
    else if (file.scheme().isEmpty())
        path = file.path();
    finish(path.startsWith(QLatin1Char('/')) ? std::optional<QString>(path) : std::nullopt);
}

void DialogSavePanel::cancel()
{
    finish(std::nullopt);
}

void DialogSavePanel::finish(const std::optional<QString> &path)
{
    if (!m_completion)
        return;
    // Taken out first: the completion may start the next request.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    emit isOpenChanged();
    completion(path);
}

} // namespace qm
