#include "ScannerError.h"

namespace qm {

ScannerError::ScannerError(Kind kind, QString description, Failure failure)
    : m_kind(kind), m_failure(failure), m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}

ScannerError ScannerError::sqlite(const QString &message, Failure failure)
{
    return ScannerError(Kind::sqlite, message, failure);
}

ScannerError ScannerError::missingAccessTable()
{
    return ScannerError(Kind::missingAccessTable, QStringLiteral("TCC database does not contain an access table."),
                        Failure::ofTheFiles);
}

ScannerError ScannerError::refused(const QString &message)
{
    return ScannerError(Kind::refused, message, Failure::refused);
}

} // namespace qm
