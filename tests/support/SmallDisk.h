#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace qm::test {

// A disk of its own, a few pages large (tmpfs), mounted on an existing
// folder while the object lives: the honest way to see what a full disk
// does. Mounting needs the right to; a test without it skips.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder, int kilobytes = 32) : m_folder(folder)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData())
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }

    // Fills the disk with a file of its own, leaving about `spare` bytes free.
    bool fill(qint64 spare = 0) const
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return spare == 0 || filler.resize(filler.size() - spare);
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace qm::test
