#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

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

    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setData(const QString &key, const QByteArray &value) = 0;
    virtual void setStringArray(const QString &key, const QStringList &value) = 0;

    // While read-only every write is dropped (screenshot mode persists nothing).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The Boolean reading of a stored value, as the user-defaults system does it.
    static bool boolFromValue(const QVariant &value);

private:
    bool m_readOnly = false;
};

// Values kept in a property list file, read once and rewritten whole and
// atomically on every change. With an empty path nothing is read or written.
class PlistUserDefaults final : public UserDefaults {
public:
    explicit PlistUserDefaults(QString filePath);

    bool boolForKey(const QString &key) const override;
    std::optional<QByteArray> dataForKey(const QString &key) const override;
    std::optional<QVariantList> arrayForKey(const QString &key) const override;
    std::optional<QStringList> stringArrayForKey(const QString &key) const override;

    void setBool(const QString &key, bool value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void setStringArray(const QString &key, const QStringList &value) override;

    const QString &filePath() const { return m_filePath; }
    // ~/.config/Quillmere/UserDefaults.plist
    static QString defaultFilePath();

private:
    void store(const QString &key, const QVariant &value);

    QString m_filePath;
    QVariantMap m_values;
};

// The app's standard store, shared by everything that reads or writes settings.
std::shared_ptr<UserDefaults> standardUserDefaults();

} // namespace qm
