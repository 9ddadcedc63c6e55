#include "SettingsWrite.h"

#include "UserDefaults.h"

#include <exception>
#include <utility>

namespace qm {

SettingsWrite SettingsWrite::after(const UserDefaults &store, std::optional<QString> failure)
{
    return {std::move(failure), store.lastWriteNotDurable(), store.unreadableFileMovedTo(), store.movedAsideNotAFile()};
}

SettingsWrite SettingsWrite::thrown(const std::exception_ptr &error)
{
    QString why = QStringLiteral("the save stopped unexpectedly.");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return {why, false, std::nullopt, QString()};
}

} // namespace qm
