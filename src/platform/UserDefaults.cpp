#include "UserDefaults.h"

#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qm {

namespace {

constexpr qint64 maxDefaultsBytes = 8 * 1024 * 1024;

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

PlistUserDefaults::PlistUserDefaults(QString filePath) : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty())
        return;
    auto file = PropertyList::readFile(m_filePath, maxDefaultsBytes);
    if (file.ok() && file.plist.root().isDictionary())
        m_values = file.plist.root().toVariant().toMap();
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
    const auto array = arrayForKey(key);
    if (!array)
        return std::nullopt;
    QStringList texts;
    texts.reserve(array->size());
    for (const QVariant &element : *array) {
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

void PlistUserDefaults::setBool(const QString &key, bool value)
{
    store(key, value);
}

void PlistUserDefaults::setData(const QString &key, const QByteArray &value)
{
    store(key, value);
}

void PlistUserDefaults::setStringArray(const QString &key, const QStringList &value)
{
    store(key, QVariant(QVariantList(value.cbegin(), value.cend())));
}

void PlistUserDefaults::store(const QString &key, const QVariant &value)
{
    if (isReadOnly())
        return;
    m_values.insert(key, value);
    if (m_filePath.isEmpty())
        return;

    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(PropertyList::fromVariant(m_values).toXml());
    file.commit(); // keeps the old file when the new one cannot be completed
}

std::shared_ptr<UserDefaults> standardUserDefaults()
{
    static const auto defaults = std::make_shared<PlistUserDefaults>(PlistUserDefaults::defaultFilePath());
    return defaults;
}

} // namespace qm
