#pragma once

#include "AtomicFile.h"
#include "StoreError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace qm {

// Reading and writing the JSON files of our stores (journal and baseline);
// every failure is thrown as a StoreError.
namespace StoreFile {

// The whole file; none when nothing exists at the path. Folders, FIFOs and
// devices are refused, so a read never blocks; a link to nothing fails as
// StoreError::Kind::brokenLink. A file over `maxBytes` fails to read with the
// errorCode EFBIG.
std::optional<QByteArray> readIfPresent(const QString &path, qint64 maxBytes);
// The same in pieces of `pieceSize` bytes handed to `take`, which returns
// false to stop; false when nothing exists at the path.
bool readIfPresent(const QString &path, qint64 maxBytes, qsizetype pieceSize,
                   const std::function<bool(QByteArrayView)> &take);
// The top-level array or object; invalid JSON, an empty file included, fails.
QJsonValue parse(const QByteArray &bytes, const QString &path);
// The strict date form of our files; a date it cannot hold fails to encode,
// so we never write a file that we could not read back.
QString encodeDate(const QDateTime &date, const QString &path, const QString &recordKey);
// Atomic write into a folder created on demand. `maxBytes` is the size the
// store's reader takes: more fails as StoreError::Kind::tooLarge, and the
// file stays as it was. A folder that could not be synced after the file took
// its place fails as StoreError::Kind::notDurable: the file is written then.
void write(const QString &path, const QByteArray &bytes, qint64 maxBytes);
// Throws what write() would for `size` bytes over `maxBytes`: for a store
// that must know before it moves anything.
void refuseOverLimit(const QString &path, qint64 size, qint64 maxBytes);
// The same, the bytes made piece by piece as AtomicFile::write takes them.
void write(const QString &path, const std::function<QByteArrayView()> &next, qint64 maxBytes);

// The rule every store follows before it writes its file (see
// AtomicFile::clearForWrite): what is no regular file at the path is moved
// aside, and given; a move that fails throws as a write failure.
AtomicFile::Moved clearForWrite(const QString &path, const QString &stamp);

// Appends `text` as a JSON string, quotes included, in the bytes
// QJsonDocument writes for it: for a file too large to build as a document.
void appendJsonString(QByteArray &out, QStringView text);

// Reads the members of one object of a file; failures name the object.
class Decoder {
public:
    Decoder(QString path, QString context);

    StoreError failure(const QString &problem) const;

    QString requiredText(const QJsonObject &object, QStringView name) const;
    // Missing and null both read as absent; any other non-text fails.
    std::optional<QString> optionalText(const QJsonObject &object, QStringView name) const;
    QDateTime requiredDate(const QJsonObject &object, QStringView name) const;
    std::optional<QDateTime> optionalDate(const QJsonObject &object, QStringView name) const;

private:
    QDateTime toDate(const QString &text, QStringView name) const;

    QString m_path;
    QString m_context;
};

} // namespace StoreFile

} // namespace qm
