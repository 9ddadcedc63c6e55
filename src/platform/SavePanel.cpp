/*
 * Holds one save request at a time and turns the dialog's answer into a path for the completion.
 * run() stores the request and announces it; accept() and cancel() both end in finish(), which
 * delivers the answer. The stored completion doubles as the open flag, so an answer that arrives
 * with no request pending does nothing.
 */
#include "SavePanel.h"

#include <QDir>
#include <QFileInfo>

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
    finish(path.startsWith(QLatin1Char('/')) ? std::optional<QString>(withExtension(path)) : std::nullopt);
}

QString DialogSavePanel::withExtension(const QString &path) const
{
    if (m_request.fileExtension.isEmpty())
        return path;
    const QString suffix = QLatin1Char('.') + m_request.fileExtension;
    const QString name = QFileInfo(path).fileName();
    // With the extension "md", "notes" becomes "notes.md" and "a.MD" stays as it is; a bare ".md"
    // becomes ".md.md", since nothing stands before the suffix.
    return name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size() ? path : path + suffix;
}

QUrl DialogSavePanel::fileIn(const QUrl &folder, const QString &name) const
{
    // Trimmed only for the checks: the file keeps the name as typed, outer spaces included.
    const QString trimmed = name.trimmed();
    if (!folder.isLocalFile() || trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    return QUrl::fromLocalFile(withExtension(QDir(folder.toLocalFile()).filePath(name)));
}

bool DialogSavePanel::exists(const QUrl &file)
{
    return file.isLocalFile() && QFileInfo::exists(file.toLocalFile());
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
    // A moved-from std::function may still hold something, so it is cleared for isOpen() to be
    // false when the signal goes out.
    m_completion = nullptr;
    emit isOpenChanged();
    completion(path);
}

} // namespace qm
