#include "SettingsWrite.h"

#include "UserDefaults.h"

#include <exception>

namespace qm::SettingsWrite {

SaveOutcome after(const UserDefaults &store, const std::optional<QString> &failure)
{
    using Status = SaveOutcome::Status;
    SaveOutcome out;
    if (failure) {
        out.detail = *failure;
        out.status = store.lastWriteNotDurable() ? Status::notDurable : store.lastWriteStatus();
        // A failure the store gave no kind to is one to try again.
        if (out.status == Status::saved || out.status == Status::movedAside)
            out.status = Status::failed;
    }
    // Said for the rest of the run, once something was moved aside.
    if (const auto movedTo = store.unreadableFileMovedTo()) {
        out.movedTo = *movedTo;
        out.notAFile = store.movedAsideNotAFile();
        if (!failure)
            out.status = Status::movedAside;
    }
    return out;
}

SaveOutcome thrown(const std::exception_ptr &error)
{
    SaveOutcome out;
    out.status = SaveOutcome::Status::failed;
    out.detail = QStringLiteral("the save stopped unexpectedly.");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        out.detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return out;
}

} // namespace qm::SettingsWrite
