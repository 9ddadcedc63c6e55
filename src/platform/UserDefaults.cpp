#include "UserDefaults.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "FileRead.h"
#include "KeyedDelta.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qm {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct StoredValues {
    // tooLarge: a file over the limit, unread but no worse than large.
    // brokenLink: a link to nothing, said when the store opens; a write goes
    // where it leads, or says why it cannot.
    enum class State { absent, read, unreadable, tooLarge, brokenLink };
    State state = State::absent;
    // The file's dictionary as read, every value exactly as the file holds
    // it: what the app does not own is written back from here, never
    // through Qt's values.
    PropertyList document;
    QString failure;
    bool binary = false;
};

// A property list in XML is UTF-8 text: bytes that are not would come back
// as replacement characters, the user's own lost.
bool isTextOrBinary(const QByteArray &bytes)
{
    return bytes.startsWith("bplist") || bytes.isValidUtf8();
}

StoredValues readStoredValues(const QString &path, qint64 maxBytes)
{
    const FileReadResult file = readRegularFile(path, maxBytes);
    if (file.status == FileReadStatus::notFound) {
        if (const auto link = brokenLinkAt(path))
            return {StoredValues::State::brokenLink, PropertyList(),
                    QStringLiteral("Could not read \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(path), brokenLinkReason(*link))};
        return {};
    }
    if (!file.ok()) {
        const auto state = file.status == FileReadStatus::tooLarge ? StoredValues::State::tooLarge
                                                                   : StoredValues::State::unreadable;
        return {state, PropertyList(), readFailureMessage(path, file, maxBytes)};
    }
    auto malformed = [&path](const QString &problem) {
        return StoredValues{StoredValues::State::unreadable, PropertyList(),
                            QStringLiteral("The data in \"%1\" is not in the expected format: %2.")
                                .arg(QDir::toNativeSeparators(path), problem)};
    };
    if (!isTextOrBinary(file.bytes))
        return malformed(QStringLiteral("it is not valid UTF-8 text"));
    PropertyList plist = PropertyList::parse(file.bytes);
    if (plist.isNull())
        return malformed(QStringLiteral("it is not a property list"));
    if (!plist.root().isDictionary())
        return malformed(QStringLiteral("it does not hold a dictionary"));
    return {StoredValues::State::read, std::move(plist), {}, PropertyList::isBinary(file.bytes)};
}

// A text reads as true when, after blanks and an optional sign and zeros, it
// starts with Y, y, T, t or a digit 1-9.
bool boolFromText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

} // namespace

bool UserDefaults::boolFromValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        return boolFromText(value.toString());
    default:
        return false;
    }
}

std::optional<QStringList> UserDefaults::stringsFromValue(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList array = value.toList();
    QStringList texts;
    texts.reserve(array.size());
    for (const QVariant &element : array) {
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

UserDefaults::Texts UserDefaults::textsFromList(const QVariantList &list)
{
    Texts texts;
    texts.texts.reserve(list.size());
    for (const QVariant &element : list) {
        if (element.metaType().id() == QMetaType::QString)
            texts.texts.append(element.toString());
        else
            texts.kept.append(element);
    }
    return texts;
}

std::optional<UserDefaults::Texts> UserDefaults::textsForKey(const QString &key) const
{
    const auto list = arrayForKey(key);
    if (!list)
        return std::nullopt;
    return textsFromList(*list);
}

std::optional<QString> UserDefaults::updateNode(const QString &key, const NodeChange &change)
{
    return update(key, [change](const QVariant &stored) {
        const PropertyList node = stored.isValid() ? PropertyList::fromVariant(stored) : PropertyList();
        const PropertyList changed = change(node.root());
        return changed.isNull() ? QVariant() : changed.root().toVariant();
    });
}

UserDefaults::StringSetUpdate UserDefaults::updateStringSet(const QString &key, const QSet<QString> &before,
                                                            const QSet<QString> &after)
{
    StringSetUpdate updated = updateStringSet(key, KeyedDelta<bool>::betweenSets(before, after));
    if (isReadOnly())
        updated.values = after;
    return updated;
}

UserDefaults::StringSetUpdate UserDefaults::updateStringSet(const QString &key, const KeyedDelta<bool> &change)
{
    // A set is a map whose values say nothing.
    using Members = QHash<QString, bool>;
    auto laidOver = [change](const QStringList &texts) {
        Members map;
        for (const QString &text : texts)
            map.insert(text, true);
        change.applyTo(map);
        return map;
    };
    const auto failure = updateNode(key, [laidOver](PlistNode stored) {
        // What is no text is no member, but the user's: kept as it was read,
        // node for node, after the texts.
        QStringList texts;
        QList<PlistNode> kept;
        for (qsizetype i = 0; i < stored.count(); ++i) {
            const PlistNode element = stored.at(i);
            if (const auto text = element.toString())
                texts.append(*text);
            else
                kept.append(element);
        }
        QStringList sorted = laidOver(texts).keys();
        sorted.sort();
        PropertyList list = PropertyList::array();
        for (const QString &text : std::as_const(sorted))
            list.append(PropertyList::fromVariant(text));
        for (const PlistNode &element : std::as_const(kept))
            list.append(PropertyList::copyOf(element));
        return list;
    });
    const QStringList stored = textsForKey(key).value_or(Texts()).texts;
    if (isReadOnly()) {
        const QStringList shown = laidOver(stored).keys();
        return {QSet<QString>(shown.cbegin(), shown.cend()), failure};
    }
    return {QSet<QString>(stored.cbegin(), stored.cend()), failure};
}

PlistUserDefaults::PlistUserDefaults(QString filePath, Clock clock, qint64 maxFileBytes)
    : m_filePath(std::move(filePath))
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_maxFileBytes(maxFileBytes)
{
    if (m_filePath.isEmpty())
        return;
    StoredValues stored = readStoredValues(m_filePath, m_maxFileBytes);
    if (stored.state != StoredValues::State::read && stored.state != StoredValues::State::absent)
        m_readFailure = stored.failure;
    if (stored.state == StoredValues::State::read) {
        m_values = stored.document.root().toVariant().toMap();
        m_document = std::move(stored.document);
        m_binary = stored.binary;
    }
}

QString PlistUserDefaults::defaultFilePath()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Quillmere/UserDefaults.plist");
}

bool PlistUserDefaults::boolForKey(const QString &key) const
{
    return boolFromValue(m_values.value(key));
}

std::optional<QByteArray> PlistUserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = m_values.value(key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QVariantList> PlistUserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = m_values.value(key);
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QStringList> PlistUserDefaults::stringArrayForKey(const QString &key) const
{
    return stringsFromValue(m_values.value(key));
}

std::optional<QString> PlistUserDefaults::setBool(const QString &key, bool value)
{
    return store(key, value);
}

std::optional<QString> PlistUserDefaults::setData(const QString &key, const QByteArray &value)
{
    return store(key, value);
}

std::optional<QString> PlistUserDefaults::setStringArray(const QString &key, const QStringList &value)
{
    return store(key, QVariant(QVariantList(value.cbegin(), value.cend())));
}

std::optional<QString> PlistUserDefaults::store(const QString &key, const QVariant &value)
{
    if (isReadOnly())
        return std::nullopt;
    if (m_filePath.isEmpty()) {
        m_values.insert(key, value);
        return std::nullopt;
    }
    const Undo undo = undoFor(key);
    m_values.insert(key, value);
    return write(undo, [value](PlistNode) { return PropertyList::fromVariant(value); });
}

std::optional<QString> PlistUserDefaults::update(const QString &key, const ValueChange &change)
{
    if (isReadOnly())
        return std::nullopt;
    const Undo undo = undoFor(key);
    m_values.insert(key, change(m_values.value(key)));
    if (m_filePath.isEmpty())
        return std::nullopt;
    return write(undo, [change](PlistNode stored) { return PropertyList::fromVariant(change(stored.toVariant())); });
}

std::optional<QString> PlistUserDefaults::updateNode(const QString &key, const NodeChange &change)
{
    if (isReadOnly())
        return std::nullopt;
    const Undo undo = undoFor(key);
    {
        const QVariant now = m_values.value(key);
        const PropertyList node = now.isValid() ? PropertyList::fromVariant(now) : PropertyList();
        const PropertyList changed = change(node.root());
        m_values.insert(key, changed.isNull() ? QVariant() : changed.root().toVariant());
    }
    if (m_filePath.isEmpty())
        return std::nullopt;
    return write(undo, change);
}

PlistUserDefaults::Undo PlistUserDefaults::undoFor(const QString &key) const
{
    Undo undo{key, std::nullopt};
    if (const auto value = m_values.constFind(key); value != m_values.cend())
        undo.value = *value;
    return undo;
}

std::optional<QString> PlistUserDefaults::write(const Undo &undo, const NodeChange &change)
{
    m_notDurable = false;
    m_lastStatus = SaveOutcome::Status::failed;
    // A change that would make the file larger than it may be is refused
    // for good: kept, it would fail every later write as well.
    const auto refuse = [this, &undo](const QString &failure, SaveOutcome::Status status) {
        m_lastStatus = status;
        if (undo.value)
            m_values.insert(undo.key, *undo.value);
        else
            m_values.remove(undo.key);
        return failure;
    };
    // A folder that is there already is left as its owner made it: one the
    // user made read-only fails the write below, as the other stores do.
    if (auto failure = AtomicFile::createFolderFor(m_filePath))
        return failure->message;
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    FileLock lock;
    if (auto failure = lock.acquire(FileLock::besideFile(m_filePath), std::max(0, m_lockWaitMs), stamp)) {
        if (lock.heldElsewhere())
            m_lastStatus = SaveOutcome::Status::busy;
        return failure;
    }

    // What is no file of ours (a link to a device or a FIFO) goes aside
    // first, as with every store.
    const AtomicFile::Cleared cleared = AtomicFile::clearForWrite(m_filePath, stamp);
    if (cleared.failure)
        return cleared.failure->message;
    if (!cleared.moved.path.isEmpty()) {
        m_movedTo = cleared.moved.path;
        m_movedNotAFile = cleared.moved.notAFile;
    }

    // What the file holds now, other copies' changes included; only this
    // change goes over it, made anew over the value stored now. Every other
    // value is written back exactly as it was read, node for node.
    // With no file to read, what was read or written last stands for it.
    StoredValues stored = readStoredValues(m_filePath, m_maxFileBytes);
    if (stored.state == StoredValues::State::tooLarge) {
        // Only large: neither moved aside nor written over. The change can
        // never be saved, so it is refused, as the journal refuses one.
        return refuse(AtomicFile::alreadyOverLimit(m_filePath, m_maxFileBytes).message, SaveOutcome::Status::overLimit);
    }
    PropertyList document = stored.state == StoredValues::State::read ? std::move(stored.document)
        : m_document.isNull()                                         ? PropertyList::dictionary()
                                                                      : m_document.copy();
    {
        const PropertyList stored = PropertyList::copyOf(document.root().value(undo.key));
        document.setMember(undo.key, change(stored.root()));
    }
    // In the form the file has; with no file to read, the one last read or written.
    const bool binary = stored.state == StoredValues::State::read ? stored.binary : m_binary;
    const QByteArray bytes = binary ? document.toBinary() : document.toXml();
    if (auto failure = AtomicFile::overLimit(m_filePath, bytes.size(), m_maxFileBytes))
        return refuse(failure->message, SaveOutcome::Status::refused);
    if (stored.state == StoredValues::State::unreadable) {
        const AtomicFile::Moved moved = AtomicFile::moveAside(m_filePath, stamp);
        if (moved.error != 0)
            return moveFailure(moved.error);
        m_movedTo = moved.path;
        m_movedNotAFile.clear();
    }

    const auto failure = AtomicFile::write(m_filePath, bytes, m_maxFileBytes);
    if (failure && failure->step != AtomicFile::Failure::Step::syncFolder)
        return failure->message;
    // Written, even when not yet sure to survive a power cut (then said).
    m_values = document.root().toVariant().toMap();
    m_document = std::move(document);
    m_binary = binary;
    m_notDurable = failure.has_value();
    m_lastStatus = failure                ? SaveOutcome::Status::notDurable
        : cleared.moved.path.isEmpty() && stored.state != StoredValues::State::unreadable ? SaveOutcome::Status::saved
                                                                                          : SaveOutcome::Status::movedAside;
    if (failure)
        return failure->message;
    return std::nullopt;
}

QString PlistUserDefaults::moveFailure(int error) const
{
    return QStringLiteral("Could not move the unreadable settings file \"%1\" aside: %2.")
        .arg(QDir::toNativeSeparators(m_filePath),
             error == EEXIST ? QStringLiteral("too many earlier copies") : systemMessage(error));
}

std::shared_ptr<UserDefaults> standardUserDefaults()
{
    static const auto defaults = std::make_shared<PlistUserDefaults>(PlistUserDefaults::defaultFilePath());
    return defaults;
}

} // namespace qm
