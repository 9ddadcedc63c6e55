#pragma once

#include "StoreChangeCheck.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace qm {

// What reading one privacy database can fail with. The scan turns it into an
// issue; its description becomes the message.
class ScannerError : public std::exception {
public:
    using Failure = StoreChangeCheck::Failure;

    // `failure`: whether reading the same files again must fail the same way.
    static ScannerError sqlite(const QString &message, Failure failure = Failure::ofTheMoment);
    static ScannerError missingAccessTable();
    // The system would not let this process open a file of the store.
    static ScannerError refused(const QString &message);

    Failure failure() const { return m_failure; }
    // SQLite's message unchanged, or the fixed text for a missing table.
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    ScannerError(QString description, Failure failure);

    Failure m_failure;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace qm
