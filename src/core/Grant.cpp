#include "Grant.h"

#include "Catalog.h"

namespace qm {

QString keyPart(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QString();
    return QString::fromLatin1(text->toUtf8().toBase64());
}

QString Grant::journalKey() const
{
    const std::optional<QString> target = automationTarget
        ? std::optional<QString>(automationTarget->bestIdentifier())
        : std::nullopt;
    return keyPart(service) + QLatin1Char('.') + keyPart(identityKind) + QLatin1Char('.')
        + keyPart(client) + QLatin1Char('.') + keyPart(target);
}

QString Grant::id() const
{
    return keyPart(sourceDatabase) + QLatin1Char('.') + journalKey();
}

bool Grant::isEverydayPermission() const
{
    return quillmerePaneBackedServices().contains(service);
}

bool Grant::isGrantedState(const QString &state)
{
    return state == QLatin1String("allowed") || state == QLatin1String("limited");
}

} // namespace qm
