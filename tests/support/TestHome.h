#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace qm::test {

// A private temporary home: HOME and the XDG folders point into it while the
// object lives, so nothing a test does can reach the real home.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_saved;
    QMap<QByteArray, bool> m_wasSet;
};

// Writes bytes to a file, creating its folders. Returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString &path);
// Leaves a Unix socket at the path (its descriptor closed, the entry kept).
bool makeSocket(const QString &path);

} // namespace qm::test
