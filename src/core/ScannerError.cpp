#include "ScannerError.h"

namespace qm {

ScannerError::ScannerError(Kind kind, QString description, bool settled)
    : m_kind(kind), m_settled(settled), m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}

ScannerError ScannerError::sqlite(const QString &message, bool settled)
{
    return ScannerError(Kind::sqlite, message, settled);
}

ScannerError ScannerError::missingAccessTable()
{
    return ScannerError(Kind::missingAccessTable, QStringLiteral("TCC database does not contain an access table."),
                        true);
}

ScannerError ScannerError::refused(const QString &message)
{
    return ScannerError(Kind::refused, message, true);
}

} // namespace qm
