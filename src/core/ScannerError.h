#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace qm {

// What reading one privacy database can fail with. The scan turns it into an
// issue; its description becomes the message.
class ScannerError : public std::exception {
public:
    enum class Kind { sqlite, missingAccessTable };

    static ScannerError sqlite(const QString &message);
    static ScannerError missingAccessTable();

    Kind kind() const { return m_kind; }
    // SQLite's message unchanged, or the fixed text for a missing table.
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    ScannerError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace qm
