/*
 * Lets a test meet files it may not open, even when started as root. As root, the constructor
 * switches the effective ids to an unprivileged user, and refuse() and giveAccess() return to root
 * briefly through asRoot(). Otherwise both work by changing file modes, remembered in m_modes.
 */
#include "Unprivileged.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

namespace {
constexpr gid_t rootGroup = 0;
}

Unprivileged::Unprivileged()
{
    m_root = ::geteuid() == 0;
    if (!m_root) {
        m_valid = true;
        return;
    }
    // Without such an account the ids keep their default of 65534.
    if (const passwd *nobody = ::getpwnam("nobody")) {
        m_nobody = nobody->pw_uid;
        m_nogroup = nobody->pw_gid;
    }
    m_savedGroup = ::getegid();
    // A size of 0 only asks how many groups there are.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        m_savedGroups.resize(count);
        ::getgroups(count, m_savedGroups.data());
    }
    // The effective ids only: the saved ones let the test become root again.
    m_valid = ::setgroups(0, nullptr) == 0 && ::setegid(m_nogroup) == 0 && ::seteuid(m_nobody) == 0;
}

Unprivileged::~Unprivileged()
{
    if (m_root) {
        // The user id comes first, because restoring the groups needs root's rights.
        if (::seteuid(0) != 0 || ::setgroups(size_t(m_savedGroups.size()), m_savedGroups.constData()) != 0
            || ::setegid(m_savedGroup) != 0)
            qFatal("cannot become root again after running as nobody");
        return;
    }
    for (const auto &[path, mode] : std::as_const(m_modes))
        ::chmod(QFile::encodeName(path).constData(), mode);
}

bool Unprivileged::asRoot(const std::function<bool()> &step)
{
    if (::seteuid(0) != 0)
        return false;
    const bool done = step();
    // Staying root would let refused files open and make later results meaningless, so the run
    // ends here.
    if (::seteuid(m_nobody) != 0)
        qFatal("cannot run as nobody again");
    return done;
}

bool Unprivileged::refuse(const QString &path)
{
    if (!m_valid)
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (m_root) {
        return asRoot([&name] {
            // With mode 0640 and root as owner and group, nobody is shut out until giveAccess()
            // adds group 0.
            return ::chown(name.constData(), 0, rootGroup) == 0 && ::chmod(name.constData(), 0640) == 0;
        });
    }
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || ::chmod(name.constData(), 0) != 0)
        return false;
    // The mask drops the file type and keeps the permission bits: 0100644 is stored as 0644.
    m_modes.append({path, info.st_mode & 07777});
    return true;
}

bool Unprivileged::giveAccess()
{
    if (!m_valid)
        return false;
    if (m_root) {
        return asRoot([] {
            const gid_t group = rootGroup;
            // This replaces the whole supplementary list, and the membership outlasts the return
            // to nobody.
            return ::setgroups(1, &group) == 0;
        });
    }
    for (const auto &[path, mode] : std::as_const(m_modes)) {
        if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
            return false;
    }
    // Cleared so that the destructor does not set these modes again.
    m_modes.clear();
    return true;
}

} // namespace qm::test
