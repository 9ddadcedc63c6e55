#pragma once

#include "Clock.h"
#include "KeyedDelta.h"
#include "PropertyList.h"
#include "SaveOutcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// A per-user key-value store with the typed reads the app needs. A value of
// another type reads as absent; nothing is written back on a read.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Absent gives false; numbers and texts that read as a Boolean count.
    virtual bool boolForKey(const QString &key) const = 0;
    virtual std::optional<QByteArray> dataForKey(const QString &key) const = 0;
    virtual std::optional<QVariantList> arrayForKey(const QString &key) const = 0;
    // Absent also when any element is not a text.
    virtual std::optional<QStringList> stringArrayForKey(const QString &key) const = 0;

    // The texts of a stored list, and its other elements apart: one value of
    // another kind leaves the texts readable. None when the key holds no list.
    struct Texts {
        QStringList texts;
        // The elements that are not texts, as they were read.
        QVariantList kept;
    };
    std::optional<Texts> textsForKey(const QString &key) const;
    static Texts textsFromList(const QVariantList &list);

    // Each write keeps the value for the session and gives why it could not
    // be stored, when it could not. A change that was not stored is not kept
    // for a later write: whoever made it gives it again (AppSettings and
    // AppTrust queue what they changed until it is saved).
    virtual std::optional<QString> setBool(const QString &key, bool value) = 0;
    virtual std::optional<QString> setData(const QString &key, const QByteArray &value) = 0;
    virtual std::optional<QString> setStringArray(const QString &key, const QStringList &value) = 0;

    // The new value given what is stored under the key (invalid when absent).
    using ValueChange = std::function<QVariant(const QVariant &stored)>;
    // Changes a value by a function of what is stored. A store that other
    // running copies share applies it to what they stored last, so a change
    // to one member of a list keeps what they did to the others.
    virtual std::optional<QString> update(const QString &key, const ValueChange &change) = 0;
    // The same, over the value as the file holds it, node for node: what
    // the change keeps of it (a list's other elements) is kept exactly as
    // read, never through Qt's values. Null node: absent.
    using NodeChange = std::function<PropertyList(PlistNode stored)>;
    virtual std::optional<QString> updateNode(const QString &key, const NodeChange &change);

    // This copy's change of a set of texts, from `before` to `after`, laid
    // over the stored set (see KeyedDelta). `values` is the set as it stands
    // then, other copies' members included; while read-only, `after`. The
    // list's elements that are not texts are written back exactly as they
    // were read, after the texts.
    struct StringSetUpdate {
        QSet<QString> values;
        std::optional<QString> failure;
    };
    StringSetUpdate updateStringSet(const QString &key, const QSet<QString> &before, const QSet<QString> &after);
    // The same, with the change given as members added and removed; while
    // read-only, the set as it stands with the change laid over it.
    StringSetUpdate updateStringSet(const QString &key, const KeyedDelta<bool> &change);

    // Why the stored values could not be read when the store opened; every
    // key then reads as absent.
    virtual std::optional<QString> readFailure() const { return std::nullopt; }
    // Where a stored file that could not be read was moved before a write
    // took its place.
    virtual std::optional<QString> unreadableFileMovedTo() const { return std::nullopt; }
    // What that was when it was no file at all ("a folder", "a FIFO", …);
    // empty for a settings file that could not be read.
    virtual QString movedAsideNotAFile() const { return QString(); }
    // The failure the last write gave came once the file was in place (its
    // folder's sync failed): the values are stored, but a power cut may undo it.
    virtual bool lastWriteNotDurable() const { return false; }
    // What the last write came to: saved, the lock held elsewhere, refused…
    virtual SaveOutcome::Status lastWriteStatus() const { return SaveOutcome::Status::saved; }
    // How long later writes wait for another copy's lock (set by the saver,
    // on the settings' thread, before each save).
    virtual void setLockWait(int ms) { (void)ms; }

    // While read-only every write is dropped (screenshot mode persists nothing).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The Boolean reading of a stored value, as the user-defaults system does it.
    static bool boolFromValue(const QVariant &value);
    // The texts of a stored array; none unless every element is a text.
    static std::optional<QStringList> stringsFromValue(const QVariant &value);

private:
    bool m_readOnly = false;
};

// Values kept in a property list file, read once and rewritten whole and
// atomically on every change. With an empty path nothing is read or written.
//
// Threads: read by the GUI thread at start; from then on used only by the
// settings' saver, on the settings' thread (SettingsSaver).
//
// Other running copies may share the file: each write takes a lock beside it
// ("<file>.lock"), reads the file again and changes only the key written, so
// no copy undoes another's change; a value changed through update() is
// changed anew from what the file holds. A change that could not be written
// is not kept for the next write, which writes its own key alone. A file
// that cannot be read is moved aside (see unreadableFileMovedTo) before a
// write, never written over; so is anything at the lock's path that is not a
// regular file (a folder, a link, a FIFO), which would fail every write. A
// file that is only larger than the limit is neither: it stays as it is and
// every write fails. A change that would make the file larger than the limit
// is refused, and forgotten: the value is the one before; so is every change
// while the file is past the limit, which could never be saved. The file is
// written in the form it was read in (a binary list stays binary, XML stays
// XML; a new file is XML), and the limit is judged on those bytes.
class PlistUserDefaults final : public UserDefaults {
public:
    explicit PlistUserDefaults(QString filePath, Clock clock = systemClock(),
                               qint64 maxFileBytes = defaultMaxFileBytes);

    bool boolForKey(const QString &key) const override;
    std::optional<QByteArray> dataForKey(const QString &key) const override;
    std::optional<QVariantList> arrayForKey(const QString &key) const override;
    std::optional<QStringList> stringArrayForKey(const QString &key) const override;

    std::optional<QString> setBool(const QString &key, bool value) override;
    std::optional<QString> setData(const QString &key, const QByteArray &value) override;
    std::optional<QString> setStringArray(const QString &key, const QStringList &value) override;
    std::optional<QString> update(const QString &key, const ValueChange &change) override;
    std::optional<QString> updateNode(const QString &key, const NodeChange &change) override;

    std::optional<QString> readFailure() const override { return m_readFailure; }
    // Next to the file, as "UserDefaults.plist.unreadable-<UTC time>".
    std::optional<QString> unreadableFileMovedTo() const override { return m_movedTo; }
    QString movedAsideNotAFile() const override { return m_movedNotAFile; }
    bool lastWriteNotDurable() const override { return m_notDurable; }
    SaveOutcome::Status lastWriteStatus() const override { return m_lastStatus; }
    void setLockWait(int ms) override { m_lockWaitMs = ms; }

    const QString &filePath() const { return m_filePath; }
    // ~/.config/Quillmere/UserDefaults.plist
    static QString defaultFilePath();

    // The most the file may hold: a larger file is not read, and no write
    // makes one.
    static constexpr qint64 defaultMaxFileBytes = 8 * 1024 * 1024;
    qint64 maxFileBytes() const { return m_maxFileBytes; }
    // How long a write waits for another copy to finish its own.
    static constexpr int lockWaitMs = 5000;

private:
    // What a key held before a change, to restore when the change is refused.
    struct Undo {
        QString key;
        std::optional<QVariant> value;
    };
    Undo undoFor(const QString &key) const;
    std::optional<QString> store(const QString &key, const QVariant &value);
    // Lays `change` over the key as the file holds it now, and writes the file.
    std::optional<QString> write(const Undo &undo, const NodeChange &change);
    QString moveFailure(int error) const;

    QString m_filePath;
    Clock m_clock;
    qint64 m_maxFileBytes;
    QVariantMap m_values;
    // The dictionary as last read or written, each value as the file held
    // it: a write with no file to read starts from it.
    PropertyList m_document;
    // The file was a binary list when last read or written.
    bool m_binary = false;
    std::optional<QString> m_readFailure;
    std::optional<QString> m_movedTo;
    QString m_movedNotAFile;
    bool m_notDurable = false;
    SaveOutcome::Status m_lastStatus = SaveOutcome::Status::saved;
    int m_lockWaitMs = lockWaitMs;
};

// The app's standard store, shared by everything that reads or writes settings.
std::shared_ptr<UserDefaults> standardUserDefaults();

} // namespace qm
