#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace qm {

// A failure of the journal or baseline store: reading, decoding, creating the
// folder, encoding or writing their file, or a value refused before any of it.
class StoreError : public std::exception {
public:
    enum class Kind {
        read,         // the file exists but could not be read (errorCode EFBIG: it is larger than its store reads)
        decode,       // the file's content is not the expected format
        createFolder, // the file's folder could not be created
        encode,       // the records cannot be written in the file's form
        write,        // the file could not be written (or moved aside)
        tooLarge,     // the file would be larger than its store reads: not written
        brokenLink,   // the path is a link to something missing (see brokenLinkAt)
        notDurable,   // the new file is in place, but its folder could not be synced
        refused,      // a value given cannot be held by the file; nothing changed
        busy,         // another program held the file's lock past the wait: nothing was written
    };

    StoreError(Kind kind, QString path, QString description, int errorCode = 0);

    Kind kind() const { return m_kind; }
    // The file or folder the failure is about.
    const QString &path() const { return m_path; }
    // One readable sentence, for "Journal load failed: " and the like.
    const QString &description() const { return m_description; }
    // errno of the failing system call, 0 when there was none.
    int errorCode() const { return m_errorCode; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_description;
    int m_errorCode;
    QByteArray m_what;
};

} // namespace qm
