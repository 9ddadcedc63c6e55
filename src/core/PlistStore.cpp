/*
 * Reads a property list whole and turns each failure into a ReadError. An errno from the optional
 * check is mapped to the same statuses a real read reports, so failure() classifies both alike.
 */
#include "PlistStore.h"

#include <cerrno>

namespace qm {

namespace {

FileReadStatus statusForErrno(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return FileReadStatus::notFound;
    if (StoreChangeCheck::isRefusal(error))
        return FileReadStatus::accessDenied;
    return FileReadStatus::readError;
}

} // namespace

StoreChangeCheck::Failure PlistStore::ReadError::failure() const
{
    if (isRefused())
        return StoreChangeCheck::Failure::refused;
    // A malformed file may still carry the status readError, so the flag is tested too; only a
    // plain readError counts as momentary.
    if (malformed || status != FileReadStatus::readError)
        return StoreChangeCheck::Failure::ofTheFiles;
    return StoreChangeCheck::Failure::ofTheMoment;
}

PropertyList PlistStore::read(const QString &path, const std::function<int(const QString &)> &openCheck)
{
    // An empty function tests false and skips the check.
    if (openCheck) {
        if (const int error = openCheck(path))
            throw ReadError{statusForErrno(error), false};
    }
    PropertyList::FileResult file = PropertyList::readFile(path);
    if (!file.ok())
        throw ReadError{file.status, file.malformed};
    return std::move(file.plist);
}

std::optional<QString> PlistStore::nonEmptyText(const PlistNode &node)
{
    auto text = node.toString();
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace qm
