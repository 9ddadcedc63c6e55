#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// An app the fully-trusted picker offers.
struct FullyTrustableApp {
    QString key; // the app key
    QString name;
    std::optional<QString> path;

    bool operator==(const FullyTrustableApp &) const = default;
};

// The apps whose name contains the search as typed, in their order.
QList<FullyTrustableApp> namesMatching(QList<FullyTrustableApp> apps, const QString &search);

} // namespace qm
