// A newcomer learns the commands from the README: its Commands section names
// every script under scripts/, each option the script matches (`--name`) and
// each QM_ variable it reads from the environment, so one added to a script
// without a word there is caught here.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The options a script matches: a `case` arm (`--home)`) or a comparison
// (`= "--deps"`); and the QM_ variables it expands (`${QM_FUZZ_JOBS:-…}`).
QStringList optionsOf(const QString &script)
{
    static const QRegularExpression option(
        QStringLiteral("^\\s*(--[a-z][a-z-]*)\\)|=\\s*\"(--[a-z][a-z-]*)\""), QRegularExpression::MultilineOption);
    static const QRegularExpression variable(QStringLiteral("\\$\\{(QM_[A-Z0-9_]+)"));
    QStringList found;
    for (auto it = option.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found << (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
    }
    for (auto it = variable.globalMatch(script); it.hasNext();)
        found << it.next().captured(1);
    found.removeDuplicates();
    return found;
}

} // namespace

class ReadmeTest : public QObject {
    Q_OBJECT
private slots:
    void everyScriptAndOptionIsInTheCommands()
    {
        const QString readme = readAll(QStringLiteral(QM_REPO_DIR "/README.md"));
        const qsizetype start = readme.indexOf(QLatin1String("\n## Commands"));
        QVERIFY2(start >= 0, "README.md has no Commands section");
        const qsizetype end = readme.indexOf(QLatin1String("\n## "), start + 1);
        const QString commands = readme.mid(start, end < 0 ? -1 : end - start);

        const QDir scripts(QStringLiteral(QM_REPO_DIR "/scripts"));
        const QStringList names = scripts.entryList(QDir::Files);
        // The options are read at all.
        QVERIFY(optionsOf(readAll(scripts.filePath(QStringLiteral("screenshot")))).contains(QLatin1String("--size")));
        QVERIFY(optionsOf(readAll(scripts.filePath(QStringLiteral("fuzz")))).contains(QLatin1String("QM_FUZZ_JOBS")));
        QStringList missing;
        for (const QString &name : names) {
            if (!commands.contains(QStringLiteral("scripts/") + name))
                missing << QStringLiteral("scripts/") + name;
            for (const QString &option : optionsOf(readAll(scripts.filePath(name)))) {
                if (!commands.contains(option))
                    missing << QStringLiteral("scripts/") + name + QLatin1Char(' ') + option;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the README's commands: ") + missing.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(ReadmeTest)
#include "tst_readme.moc"
