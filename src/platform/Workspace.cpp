#include "Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

void openContainingFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The trash folder the freedesktop rules pick for the item: the home Trash
// on the home volume, else "$topdir/.Trash-$uid" (Qt also accepts a shared
// "$topdir/.Trash", which needs no preparation).
bool prepareTrashFor(const QString &path)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    const QStorageInfo home(QDir::homePath());
    if (!volume.isValid())
        return false;
    if (volume == home) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return !data.isEmpty() && QDir().mkpath(data);
    }
    const QString shared = volume.rootPath() + QStringLiteral("/.Trash/") + QString::number(::getuid());
    if (QFileInfo(shared).isDir())
        return true;
    const QString own = QDir::cleanPath(volume.rootPath() + QStringLiteral("/.Trash-") + QString::number(::getuid()));
    if (QFileInfo(own).isDir())
        return true;
    return ::mkdir(QFile::encodeName(own).constData(), 0700) == 0;
}

} // namespace

bool LinuxWorkspace::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme() == QLatin1String("x-apple.systempreferences"))
        return false;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void LinuxWorkspace::revealInFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || QCoreApplication::instance() == nullptr) {
        openContainingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Never waited for: a file manager that is slow to start must not hold the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *pending) {
        if (pending->isError())
            openContainingFolder(path);
        pending->deleteLater();
    });
}

std::optional<QString> LinuxWorkspace::moveToTrash(const QString &path)
{
    const QString failed = QStringLiteral("The item could not be moved to the Trash.");
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Qt 6.4 moves the item into "files/" under the working folder when it
    // cannot set up a trash folder, so one must exist before it is asked.
    if (!prepareTrashFor(absolute))
        return QStringLiteral("There is no Trash for the volume that holds this item.");
    QString pathInTrash;
    if (!QFile::moveToTrash(absolute, &pathInTrash))
        return failed;
    if (!QFileInfo(pathInTrash).isAbsolute()) {
        QFile::rename(pathInTrash, absolute); // put it back where it was
        return failed;
    }
    return std::nullopt;
}

bool LinuxWorkspace::isDeletableFile(const QString &path) const
{
    // Removing an entry is a change to its folder: the folder must be writable
    // and searchable, and a sticky folder also wants the owner of either.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray entry = QFile::encodeName(cleaned);
    const QByteArray folder = QFile::encodeName(QFileInfo(cleaned).absolutePath());
    struct stat entryStat {};
    struct stat folderStat {};
    if (::lstat(entry.constData(), &entryStat) != 0 || ::stat(folder.constData(), &folderStat) != 0)
        return false;
    if (entry == folder) // the root folder
        return false;
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    if ((folderStat.st_mode & S_ISVTX) != 0) {
        const uid_t user = ::geteuid();
        return user == 0 || entryStat.st_uid == user || folderStat.st_uid == user;
    }
    return true;
}

std::shared_ptr<Workspace> defaultWorkspace()
{
    static const auto workspace = std::make_shared<LinuxWorkspace>();
    return workspace;
}

} // namespace qm
