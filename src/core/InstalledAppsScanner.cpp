/*
 * Finds the ".app" entries directly inside each given folder and makes a record of each, with its
 * name, bundle identifier and signature verdict. Folders are taken in the order given and their
 * entries in plain order; the whole list is then sorted by name. With a facts cache, identifiers
 * come through it between one beginPass and its endPass; without one they are read from the
 * bundle.
 */
#include "InstalledAppsScanner.h"

#include "BundleInfo.h"
#include "Paths.h"
#include "SignatureChecker.h"
#include "TextOrder.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include <dirent.h>

namespace qm::InstalledAppsScanner {

namespace {

// One level, hidden entries included. Listing order is whatever the file
// system gives, so it is put in plain order to make scans repeatable.
// An empty list when the folder cannot be opened.
QStringList entryNames(const QString &directory)
{
    QStringList names;
    if (directory.isEmpty())
        return names;
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), TextOrder::plainLess);
    return names;
}

// "Tool.app" gives "Tool", "My.Tool.app" gives "My.Tool".
QString withoutLastExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".app" stays ".app", where cutting at position 0 would
    // leave an empty name.
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

QStringList defaultDirectories()
{
    return defaultDirectories(defaultPaths()->homeDirectory());
}

QStringList defaultDirectories(const QString &homeDirectory)
{
    return {QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"),
            homeDirectory + QStringLiteral("/Applications")};
}

QStringList defaultMacOSDirectories()
{
    return {QStringLiteral("/System/Applications"), QStringLiteral("/System/Applications/Utilities")};
}

QList<InstalledApp> scan(const QStringList &directories, const CodeSigning &signing, BundleFactsCache *facts)
{
    using User = BundleFactsCache::User;
    const std::uint64_t pass = facts ? facts->beginPass(User::installedAppsScan) : 0;
    const BundleFactsCache::InfoReader read = &BundleInfo::readInfoPlist;
    QList<InstalledApp> apps;
    QSet<QString> seen;
    for (const QString &directory : directories) {
        for (const QString &entry : entryNames(directory)) {
            if (!entry.endsWith(QLatin1String(".app"), Qt::CaseSensitive))
                continue;
            const QString path = directory + QLatin1Char('/') + entry;
            // A folder given twice adds its apps once. Paths are compared as text, before the
            // signature check, so a repeat costs no second check.
            if (seen.contains(path))
                continue;
            seen.insert(path);
            CodeSignature signature = SignatureChecker::check(path, signing);
            std::optional<QString> bundleID = facts ? facts->factsOf(path, User::installedAppsScan, read).identifier
                                                    : BundleInfo::bundleIdentifier(path);
            apps.append({withoutLastExtension(entry), std::move(bundleID), path, std::move(signature)});
        }
    }
    // Closes the pass with the number beginPass gave, once all folders are done.
    if (facts)
        facts->endPass(User::installedAppsScan, pass);
    // The sort must be stable: of two apps with equal names, the one from the folder given earlier
    // stays first.
    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp &a, const InstalledApp &b) {
        return TextOrder::localizedLess(a.name, b.name);
    });
    return apps;
}

} // namespace qm::InstalledAppsScanner
