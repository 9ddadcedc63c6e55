/*
 * Named factories pair each message with its failure kind, all through one private constructor.
 */
#include "ScannerError.h"

namespace qm {

// The UTF-8 bytes are stored so that the pointer from what() outlives the call; m_description must
// stay declared before m_utf8, which is built from it.
ScannerError::ScannerError(QString description, Failure failure)
    : m_failure(failure), m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}

ScannerError ScannerError::sqlite(const QString &message, Failure failure)
{
    return ScannerError(message, failure);
}

ScannerError ScannerError::missingAccessTable()
{
    return ScannerError(QStringLiteral("TCC database does not contain an access table."),
                        Failure::ofTheFiles);
}

ScannerError ScannerError::refused(const QString &message)
{
    return ScannerError(message, Failure::refused);
}

} // namespace qm
