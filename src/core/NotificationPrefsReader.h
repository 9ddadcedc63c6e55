#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

#include <functional>

namespace qm {

class AppResolver;

// Reads the notification preferences (ncprefs' property list) into one
// allowed Notifications grant per app whose notifications are on.
class NotificationPrefsReader {
public:
    // `openCheck`, when given, is asked before the file is read; a non-zero
    // errno fails the read as if the system had answered it.
    NotificationPrefsReader(AppResolver &resolver, const std::function<int(const QString &path)> &openCheck);

    // The apps of the preferences at `path`; throws PlistStore::ReadError
    // when they cannot be read.
    QList<Grant> read(const QString &path);

private:
    AppResolver &m_resolver;
    const std::function<int(const QString &)> &m_openCheck;
};

} // namespace qm
