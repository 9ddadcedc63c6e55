#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// What a save panel shows.
struct SavePanelRequest {
    QString title;
    QString message;
    // Put in the name field.
    QString fileName;
    // Name filters in Qt's form, such as "Markdown (*.md)".
    QStringList nameFilters;
    bool canCreateDirectories = true;
    // Added to a chosen name that does not end with it, as "." + extension.
    QString fileExtension;

    bool operator==(const SavePanelRequest &) const = default;
};

// Asks the user where to save a file. Returns at once; the answer comes later
// through the completion, on the GUI thread: the chosen file path, or none
// when the user cancelled. A completion is called at most once.
class SavePanel {
public:
    using Completion = std::function<void(const std::optional<QString> &path)>;
    virtual ~SavePanel() = default;
    virtual void run(const SavePanelRequest &request, Completion completion) = 0;
};

// A panel the window's file dialog answers: a request is announced through
// `requested`, and the dialog calls accept or cancel. A new request cancels
// one still open.
class DialogSavePanel : public QObject, public SavePanel {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
public:
    using QObject::QObject;

    void run(const SavePanelRequest &request, Completion completion) override;
    bool isOpen() const { return static_cast<bool>(m_completion); }
    const SavePanelRequest &request() const { return m_request; }

    // The dialog's answers. A file URL or a plain path; anything else counts
    // as no choice. The request's extension is added when the name lacks it.
    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void cancel();

    // For the dialog: the file that a name typed in a folder stands for (the
    // extension added), or an empty URL when the name is no plain file name.
    Q_INVOKABLE QUrl fileIn(const QUrl &folder, const QString &name) const;
    Q_INVOKABLE static bool exists(const QUrl &file);

signals:
    void requested(const QString &title, const QString &message, const QString &fileName,
                   const QStringList &nameFilters);
    void isOpenChanged();

private:
    void finish(const std::optional<QString> &path);
    QString withExtension(const QString &path) const;

    SavePanelRequest m_request;
    Completion m_completion;
};

} // namespace qm
