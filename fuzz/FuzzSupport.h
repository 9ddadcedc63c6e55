#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qm::fuzz {

// One private folder per fuzzing process, removed when the process ends.
inline const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillmere-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    return folder;
}

inline QString workPath(const QString &relative)
{
    return workFolder().filePath(relative);
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Writes the input where a reader will find it, creating the folders first.
// Unbuffered: inputs run to megabytes, and a copy through the file's buffer
// is work no reader does.
inline void writeInput(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        std::abort();
    if (file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

// A property the reader must keep: a broken one is a finding, like a crash.
#define QM_FUZZ_REQUIRE(condition)                                                                   \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)

} // namespace qm::fuzz
