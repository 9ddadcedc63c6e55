#pragma once

#include "InstalledExtension.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace qm {

// One row of the extensions list: the extensions of one type, or of one
// parent app (or of macOS itself).
struct ExtensionGroup {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QVariant iconPath READ iconPathVariant CONSTANT)
    Q_PROPERTY(QVariant symbol READ symbolVariant CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount CONSTANT)

public:
    QString id;
    QString title;
    QString subtitle;
    std::optional<QString> iconPath;
    std::optional<QString> symbol;
    std::int64_t order = 0;
    QList<InstalledExtension> items;

    QVariant iconPathVariant() const { return iconPath ? QVariant(*iconPath) : QVariant(); }
    QVariant symbolVariant() const { return symbol ? QVariant(*symbol) : QVariant(); }
    int itemCount() const { return int(items.size()); }

    bool operator==(const ExtensionGroup &) const = default;
};

// One-line description and symbol name of an extension type label; a label
// the table does not know gets the generic ones.
QString extensionTypeDescription(const QString &typeLabel);
QString extensionTypeSymbol(const QString &typeLabel);

} // namespace qm

Q_DECLARE_METATYPE(qm::ExtensionGroup)
