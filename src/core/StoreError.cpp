/*
 * Keeps the details of a failure and encodes its sentence once, so what() only returns a pointer.
 */
#include "StoreError.h"

namespace qm {

StoreError::StoreError(Kind kind, QString path, QString description, int errorCode)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_description(std::move(description))
    , m_errorCode(errorCode)
    , m_what(m_description.toUtf8())
{
}

} // namespace qm
