#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

#include <functional>

namespace qm {

class AppResolver;

// Reads the location client register (locationd's property list) into one
// Location grant per client, allowed or denied as its entry says.
class LocationClientsReader {
public:
    // `openCheck`, when given, is asked before the file is read; a non-zero
    // errno fails the read as if the system had answered it.
    LocationClientsReader(AppResolver &resolver, const std::function<int(const QString &path)> &openCheck);

    // Every client of the register at `path`; throws PlistStore::ReadError
    // when it cannot be read.
    QList<Grant> read(const QString &path);

private:
    AppResolver &m_resolver;
    const std::function<int(const QString &)> &m_openCheck;
};

} // namespace qm
