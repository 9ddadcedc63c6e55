#include "ScannerError.h"

namespace qm {

ScannerError::ScannerError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}

ScannerError ScannerError::sqlite(const QString &message)
{
    return ScannerError(Kind::sqlite, message);
}

ScannerError ScannerError::missingAccessTable()
{
    return ScannerError(Kind::missingAccessTable, QStringLiteral("TCC database does not contain an access table."));
}

} // namespace qm
