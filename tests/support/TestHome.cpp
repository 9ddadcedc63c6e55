/*
 * Points the process's home and XDG folders into a temporary directory and restores them on
 * destruction, and offers small helpers that put files and sockets on disk. The environment
 * belongs to the whole process, so overlapping TestHome objects must end in reverse order.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm::test {

namespace {
const QByteArray variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
}

TestHome::TestHome()
{
    // In test mode QStandardPaths ignores the XDG data, config and cache variables set below.
    QStandardPaths::setTestModeEnabled(false);
    for (const QByteArray &name : variables) {
        // qgetenv() gives an empty value for both an unset and an empty variable, so this flag
        // decides between restoring and unsetting.
        m_wasSet.insert(name, qEnvironmentVariableIsSet(name.constData()));
        m_saved.insert(name, qgetenv(name.constData()));
    }
    const QString home = m_dir.path();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (home + QStringLiteral("/.local/state")).toUtf8());
}

TestHome::~TestHome()
{
    for (const QByteArray &name : variables) {
        if (m_wasSet.value(name))
            qputenv(name.constData(), m_saved.value(name));
        else
            qunsetenv(name.constData());
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Leaves room for the terminating zero: with a 108-byte sun_path, 107 bytes fit and 108 are
    // refused.
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // bind() creates the entry in the file system, and closing the descriptor does not remove it.
    // It fails if the path already exists.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace qm::test
