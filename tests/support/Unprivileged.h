#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace qm::test {

// Root opens every file whatever its permissions, so a test of a refused file
// runs as `nobody` while one of these lives: the effective user and group
// become nobody's, in no other group. The real and saved ids stay root's,
// which lets the test give access later and puts everything back at the end.
// Files the test makes meanwhile are nobody's, so make them after this.
// Run without root, nothing changes and refusals fall back on file modes.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // The process runs as nobody, or never was root.
    bool isValid() const { return m_valid; }
    // Access can be given without touching the file: only when run as root.
    bool givesAccessUnseen() const { return m_root; }

    // Makes the file one this process may not open. As root it becomes
    // root's, readable by root's group alone: its times and size stay.
    // Otherwise its mode is cleared.
    bool refuse(const QString &path);
    // Lets this process open every file refused so far. As root it joins
    // root's group and no file changes at all, as when a Mac gives an app
    // access; otherwise each file's mode is put back, which its stamp shows.
    bool giveAccess();

private:
    // Runs one step as root, then as nobody again.
    bool asRoot(const std::function<bool()> &step);

    bool m_root = false;
    bool m_valid = false;
    uid_t m_nobody = 65534;
    gid_t m_nogroup = 65534;
    gid_t m_savedGroup = 0;
    QList<gid_t> m_savedGroups;
    QList<QPair<QString, mode_t>> m_modes; // without root: what refuse() cleared
};

} // namespace qm::test
