#include "TestLocale.h"

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace qm::test {

namespace {

// Builds the locale `name` ("de_DE.UTF-8": its source, then its character
// set) into a folder kept for the test's run, and points the C library there.
QString builtLocale(const QByteArray &name)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return QStringLiteral("no folder for it could be made");
    const qsizetype dot = name.indexOf('.');
    const QString source = QString::fromLatin1(dot < 0 ? name : name.left(dot));
    const QString charset = dot < 0 ? QStringLiteral("UTF-8") : QString::fromLatin1(name.mid(dot + 1));
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), source, QStringLiteral("-f"), charset, folder.filePath(QString::fromLatin1(name))});
    if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("localedef did not run (%1)").arg(localedef.errorString());
    // localedef warns, and exits 1, over details of some sources that still build.
    if (localedef.exitCode() > 1)
        return QStringLiteral("localedef failed: %1").arg(QString::fromLocal8Bit(localedef.readAllStandardError()).trimmed());
    qputenv("LOCPATH", folder.path().toLocal8Bit());
    return {};
}

} // namespace

ScopedLocale::ScopedLocale(const QByteArray &name)
{
    if (const char *before = std::setlocale(LC_ALL, nullptr))
        m_before = before;
    if (std::setlocale(LC_ALL, name.constData()))
        return;
    const QString built = builtLocale(name);
    if (built.isEmpty() && std::setlocale(LC_ALL, name.constData()))
        return;
    m_failure = QStringLiteral("the locale %1 is not on this machine and could not be made: %2")
                    .arg(QString::fromLatin1(name),
                         built.isEmpty() ? QStringLiteral("the C library does not take what localedef built") : built);
}

ScopedLocale::~ScopedLocale()
{
    if (!m_before.isEmpty())
        std::setlocale(LC_ALL, m_before.constData());
}

} // namespace qm::test
