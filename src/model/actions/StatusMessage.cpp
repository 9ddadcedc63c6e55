/*
 * Holds the banner's optional text; post() and dismiss() both go through setMessage(), which is
 * tied to messageChanged.
 */
#include "StatusMessage.h"

#include "QmlValues.h"

namespace qm {

StatusMessage::StatusMessage(QObject *parent) : QObject(parent) {}

void StatusMessage::post(const QString &message)
{
    setMessage(message);
}

void StatusMessage::dismiss()
{
    // No value, unlike an empty text, which post() would store as a message.
    setMessage(std::nullopt);
}

void StatusMessage::setMessage(const std::optional<QString> &message)
{
    assignAndNotify(this, m_message, message, &StatusMessage::messageChanged);
}

QVariant StatusMessage::messageVariant() const
{
    return optionalText(m_message);
}

} // namespace qm
