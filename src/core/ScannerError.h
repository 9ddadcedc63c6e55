#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace qm {

// What reading one privacy database can fail with. The scan turns it into an
// issue; its description becomes the message.
class ScannerError : public std::exception {
public:
    // `refused`: the system would not let this process open a file of the store.
    enum class Kind { sqlite, missingAccessTable, refused };

    // `settled`: the failure follows from the files as they are, so reading
    // them again unchanged must fail the same way (a refused, corrupt or
    // foreign file); false for one that may pass on the next try (a lock, an
    // I/O error, memory, the deadline) or whose cause is not known.
    static ScannerError sqlite(const QString &message, bool settled = false);
    static ScannerError missingAccessTable();
    // Settled as far as the files' stamps go, though access can be given
    // without touching them: only another open can tell.
    static ScannerError refused(const QString &message);

    Kind kind() const { return m_kind; }
    bool isSettled() const { return m_settled; }
    // SQLite's message unchanged, or the fixed text for a missing table.
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    ScannerError(Kind kind, QString description, bool settled);

    Kind m_kind;
    bool m_settled;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace qm
