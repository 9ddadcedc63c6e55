/*
 * Reads, decodes, encodes and writes the stores' JSON files, turning each failure into a
 * StoreError. A read passes from readRegularFile to readOrThrow, which tells an absent file from a
 * failed one; parse then makes JSON of the bytes, and a Decoder takes the members out of an
 * object. On the way out, encodeDate and appendJsonString make text, and the write functions hand
 * bytes to AtomicFile and its result to throwFailure. Nothing is kept between calls here.
 */
#include "StoreFile.h"

#include "AtomicFile.h"
#include "FileRead.h"
#include "IsoDate.h"
#include "Utf8Bytes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <initializer_list>

namespace qm::StoreFile {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A failed write, as the error our stores throw.
void throwFailure(const std::optional<AtomicFile::Failure> &failure)
{
    // An empty optional means success, so callers pass the result of an AtomicFile call straight
    // in.
    if (!failure)
        return;
    StoreError::Kind kind = StoreError::Kind::write;
    switch (failure->step) {
    case AtomicFile::Failure::Step::createFolder: kind = StoreError::Kind::createFolder; break;
    case AtomicFile::Failure::Step::write: kind = StoreError::Kind::write; break;
    case AtomicFile::Failure::Step::tooLarge: kind = StoreError::Kind::tooLarge; break;
    case AtomicFile::Failure::Step::syncFolder: kind = StoreError::Kind::notDurable; break;
    }
    throw StoreError(kind, failure->path, failure->message, failure->error);
}

// A read that found no file: false. A failed one throws.
bool readOrThrow(const QString &path, const FileReadResult &result, qint64 maxBytes)
{
    // Starts as the errno of the read; the cases below replace it where the status tells more.
    // Each status but ok and notFound ends at the throw after the switch.
    int error = result.error;
    switch (result.status) {
    case FileReadStatus::ok:
        return true;
    case FileReadStatus::notFound:
        // A link to nothing is no empty store: the user's file is elsewhere, or gone.
        if (const auto link = brokenLinkAt(path))
            throw StoreError(StoreError::Kind::brokenLink, path,
                             QStringLiteral("Could not read \"%1\": %2.").arg(native(path), brokenLinkReason(*link)),
                             ENOENT);
        return false;
    case FileReadStatus::accessDenied:
        // A refusal that came without an errno gets EACCES, so errorCode() is not 0 for it.
        error = error ? error : EACCES;
        break;
    case FileReadStatus::notRegularFile:
        // The kind of file is the cause here, not a failed system call, hence 0.
        error = 0;
        break;
    case FileReadStatus::tooLarge:
        // Told by its errno: a store keeps such a file as it is.
        error = EFBIG;
        break;
    case FileReadStatus::readError:
        break;
    }
    throw StoreError(StoreError::Kind::read, path, readFailureMessage(path, result, maxBytes), error);
}

} // namespace

std::optional<QByteArray> readIfPresent(const QString &path, qint64 maxBytes)
{
    FileReadResult result = readRegularFile(path, maxBytes);
    if (!readOrThrow(path, result, maxBytes))
        return std::nullopt;
    return std::move(result.bytes);
}

bool readIfPresent(const QString &path, qint64 maxBytes, qsizetype pieceSize,
                   const std::function<bool(QByteArrayView)> &take)
{
    // The whole read, with its calls to `take`, is over before its status is looked at, so a throw
    // can come after pieces were already taken.
    return readOrThrow(path, readRegularFile(path, maxBytes, pieceSize, take), maxBytes);
}

QJsonValue parse(const QByteArray &bytes, const QString &path)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The empty context makes the message speak of the whole file instead of one object in it.
    if (error.error != QJsonParseError::NoError)
        throw Decoder(path, QString()).failure(
            QStringLiteral("it is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    // Undefined is no JSON value, not even null, so isArray() and isObject() are both false for
    // the caller.
    return QJsonValue(QJsonValue::Undefined);
}

QString encodeDate(const QDateTime &date, const QString &path, const QString &recordKey)
{
    const QString text = IsoDate::format(date);
    // An empty text stands for a date the format cannot hold; the record's key goes into the
    // message so that the one bad record can be found.
    if (text.isEmpty())
        throw StoreError(StoreError::Kind::encode, path,
                         QStringLiteral("Could not write \"%1\": the record \"%2\" holds a date that cannot be stored.")
                             .arg(native(path), recordKey));
    return text;
}

void write(const QString &path, const QByteArray &bytes, qint64 maxBytes)
{
    throwFailure(AtomicFile::write(path, bytes, maxBytes));
}

AtomicFile::Moved clearForWrite(const QString &path, const QString &stamp)
{
    AtomicFile::Cleared cleared = AtomicFile::clearForWrite(path, stamp);
    // Throws before `moved` is looked at, so a caller gets a result only when the clearing did not
    // fail.
    throwFailure(cleared.failure);
    return std::move(cleared.moved);
}

void refuseOverLimit(const QString &path, qint64 size, qint64 maxBytes)
{
    throwFailure(AtomicFile::overLimit(path, size, maxBytes));
}

void write(const QString &path, const std::function<QByteArrayView()> &next, qint64 maxBytes)
{
    throwFailure(AtomicFile::write(path, next, maxBytes));
}

Decoder::Decoder(QString path, QString context) : m_path(std::move(path)), m_context(std::move(context)) {}

// Returns the error without throwing it; the callers write the `throw` themselves, so the compiler
// sees that control ends there.
StoreError Decoder::failure(const QString &problem) const
{
    // With the context "entry 3" and the problem "lacks "id"", the detail is "entry 3 lacks "id"",
    // so a problem has to be worded to follow a name.
    const QString detail = m_context.isEmpty() ? problem : m_context + QLatin1Char(' ') + problem;
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder.
    return StoreError(StoreError::Kind::decode, m_path,
                      QStringLiteral("The data in \"%1\" is not in the expected format: %2.").arg(native(m_path), detail));
}

// Copies plain ASCII in runs and treats other units one at a time, as a short escape, a four-digit
// escape or UTF-8.
void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const auto put = [&out](std::initializer_list<char> part) {
        Utf8Bytes::appendBytes(out, part.begin(), qsizetype(part.size()));
    };
    out.append('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    // An empty view skips the loop and gives just the two quotes.
    while (at < end) {
        // A run of characters that stand for themselves, copied at once.
        const char16_t *const run = at;
        while (at < end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
            ++at;
        Utf8Bytes::appendAscii(out, QStringView(run, at));
        if (at == end)
            break;
        // Takes at least one unit each round, which the run above stopped at, so the loop always
        // ends.
        const char32_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case '"': put({'\\', '"'}); break;
            case '\\': put({'\\', '\\'}); break;
            case '\b': put({'\\', 'b'}); break;
            case '\f': put({'\\', 'f'}); break;
            case '\n': put({'\\', 'n'}); break;
            case '\r': put({'\\', 'r'}); break;
            case '\t': put({'\\', 't'}); break;
            // Only control characters below 0x20 get here, so the first two digits are always 0:
            // 0x1f gives the digits 1 and f, written as 001f.
            default: put({'\\', 'u', '0', '0', hex[unit >> 4], hex[unit & 0xf]}); break;
            }
        } else if (!QChar::isSurrogate(unit)) {
            Utf8Bytes::append(out, unit);
        } else if (QChar::isHighSurrogate(unit) && at < end && QChar::isLowSurrogate(*at)) {
            // Uses up both halves: 0xd83d followed by 0xde00 becomes the single character U+1F600.
            // The check of `at < end` comes before the read, as a view need not end in a null.
            Utf8Bytes::append(out, QChar::surrogateToUcs4(char16_t(unit), *at++));
        } else {
            // A surrogate without its other half has no UTF-8: escaped.
            put({'\\', 'u', hex[unit >> 12], hex[(unit >> 8) & 0xf], hex[(unit >> 4) & 0xf], hex[unit & 0xf]});
        }
    }
    out.append('"');
}

QString Decoder::requiredText(const QJsonObject &object, QStringView name) const
{
    // A missing name gives Undefined but a null in the file gives Null, so a null fails below as
    // "not text" and not as lacking.
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        throw failure(QStringLiteral("lacks \"%1\"").arg(name));
    if (!value.isString())
        throw failure(QStringLiteral("has a \"%1\" that is not text").arg(name));
    return value.toString();
}

std::optional<QString> Decoder::optionalText(const QJsonObject &object, QStringView name) const
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw failure(QStringLiteral("has a \"%1\" that is not text").arg(name));
    return value.toString();
}

QDateTime Decoder::requiredDate(const QJsonObject &object, QStringView name) const
{
    // The text is checked first, so a missing date, one that is not text and one of the wrong form
    // each get their own message.
    return toDate(requiredText(object, name), name);
}

std::optional<QDateTime> Decoder::optionalDate(const QJsonObject &object, QStringView name) const
{
    const auto text = optionalText(object, name);
    if (!text)
        return std::nullopt;
    return toDate(*text, name);
}

QDateTime Decoder::toDate(const QString &text, QStringView name) const
{
    const auto date = IsoDate::parse(text);
    if (!date)
        throw failure(QStringLiteral("has a \"%1\" that is not a date of the form YYYY-MM-DDThh:mm:ssZ").arg(name));
    return *date;
}

} // namespace qm::StoreFile
