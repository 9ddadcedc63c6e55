/*
 * Writes shell scripts that play system tools. The script, its output and its recorded arguments
 * share one path stem: name, name.out and name.args.
 */
#include "FakeTool.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>

namespace qm::test {

QString writeScript(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = QDir(folder).absoluteFilePath(name);
    if (!writeFile(path, "#!/bin/sh\n" + body + '\n'))
        return {};
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

QString writeFakeTool(const QString &folder, const QString &name, const QByteArray &output, int exitStatus)
{
    // The script finds this file as "$0.out", so both must stay in the same folder under matching
    // names.
    const QString outputPath = QDir(folder).absoluteFilePath(name + QStringLiteral(".out"));
    if (!writeFile(outputPath, output))
        return {};
    // One argument per line, NUL-free by construction of the callers.
    const QByteArray body = "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                            "cat \"$0.out\"\n"
                            "exit " + QByteArray::number(exitStatus);
    return writeScript(folder, name, body);
}

std::optional<QStringList> recordedArguments(const QString &toolPath)
{
    QFile file(toolPath + QStringLiteral(".args"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    // printf ends each argument with a newline; dropping the last avoids an extra empty entry, so
    // "a\nb\n" gives a and b.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // A run without arguments records just one newline, which ends up here.
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char('\n'));
}

} // namespace qm::test
