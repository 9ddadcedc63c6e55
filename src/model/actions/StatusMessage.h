#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace qm {

// The window's one message banner: what the last action said (an outcome, a
// refusal). Every object with something to tell the user posts it here; the
// banner shows it and dismisses it when closed.
class StatusMessage : public QObject {
    Q_OBJECT
    // Null when there is nothing to show.
    Q_PROPERTY(QVariant message READ messageVariant NOTIFY messageChanged)

public:
    explicit StatusMessage(QObject *parent = nullptr);

    const std::optional<QString> &message() const { return m_message; }

    // Replaces whatever is shown.
    Q_INVOKABLE void post(const QString &message);
    Q_INVOKABLE void dismiss();

signals:
    void messageChanged();

private:
    void setMessage(const std::optional<QString> &message);
    QVariant messageVariant() const;

    std::optional<QString> m_message;
};

} // namespace qm
