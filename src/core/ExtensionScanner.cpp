/*
 * Builds one sorted list of installed extensions out of five sources: three come from the output
 * of command-line tools, two from looking inside app bundles and Spotlight folders. Each source
 * turns its raw text or folder entries into rows whose id is a type label, a bar and an app path,
 * bundle id or bundle path; scan() merges the rows on that id. What a bundle's Info.plist says
 * reaches the scans through factsOf() and the shared facts cache, and ownerWith() climbs from an
 * extension's path to the app around it. The two bundle-walking sources share one AppBundles
 * object, whose open folders must outlive every look inside the apps.
 */
#include "ExtensionScanner.h"

#include "BundleInfo.h"
#include "DisplayName.h"
#include "FolderEntries.h"
#include "PropertyList.h"
#include "TextOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// A name ending in ".appex" does not end in ".app", so endsWith tests on this suffix pass over
// extension bundles and match only apps.
const QString appSuffix = QStringLiteral(".app");
const QString appexSuffix = QStringLiteral(".appex");
const QString importerSuffix = QStringLiteral(".mdimporter");

const QString dockTilesLabel = QStringLiteral("Dock Tiles");
// The three order constants here fill the gaps (3, 7 and 12) left by the orders in
// appexCategories() and systemCategories(). Together they run from 1 to 13, and scan() sorts by
// them first, so a new type must be fitted into the same sequence.
constexpr std::int64_t dockTilesOrder = 3;
const QString finderLabel = QStringLiteral("Finder");
constexpr std::int64_t finderOrder = 7;
const QString spotlightLabel = QStringLiteral("Spotlight");
constexpr std::int64_t spotlightOrder = 12;

// Spaces of Unicode category Zs and the tab; line breaks are kept.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The two loops stop when begin meets end, so text made only of blanks, or empty text, gives an
// empty string. Blanks inside the text stay.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Empty lines are dropped, which also makes a CR LF pair harmless: in "a\r\nb" the CR ends "a",
// the LF finds nothing between itself and start, and the result is "a", "b".
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a line break is
    // still added; the size test must come before text.at(i), which would be out of range there.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Without a dot lastIndexOf gives -1, so mid(0) returns the whole identifier: "com.acme.Notes"
// gives "Notes", and "Notes" stays "Notes".
QString lastDottedPiece(const QString &identifier)
{
    return identifier.mid(identifier.lastIndexOf(QLatin1Char('.')) + 1);
}

// The entries of a folder open as `fd`, one level, hidden entries included;
// nothing when it cannot be read. Sorted so that "the later entry wins" rules
// give the same answer on every file system. Straight from the system.
QStringList entriesOf(int fd)
{
    QStringList names;
    forEachFolderEntry(fd, [&names](const char *name, unsigned char) { names.append(QFile::decodeName(name)); });
    std::sort(names.begin(), names.end(), TextOrder::plainLess);
    return names;
}

// A folder, held open: by a path from `base` (a folder held open, or the
// working folder), -1 when it cannot be opened.
int openFolder(int base, const char *path)
{
    // O_DIRECTORY makes anything but a folder fail, O_NONBLOCK keeps the open from waiting on
    // something like a pipe, and O_CLOEXEC keeps the descriptor out of the tools that are started.
    // The caller owns the descriptor and must close it.
    return ::openat(base, path, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
}

// The entries of a folder by a path from `base`. A folder that is not there,
// as in most apps, costs one call, and one that opens nothing: what could not
// be looked at could not be opened either.
QStringList listFolder(const char *folder, int base = AT_FDCWD)
{
    struct stat info {};
    // With flags 0 a symbolic link is followed, so a link to a folder is listed like the folder
    // itself.
    if (::fstatat(base, folder, &info, 0) != 0 || !S_ISDIR(info.st_mode))
        return {};
    const int fd = openFolder(base, folder);
    if (fd < 0)
        return {};
    // The guard closes the descriptor only after entriesOf() has built its result.
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    return entriesOf(fd);
}

// A property-list Boolean, or a number equal to 1 or 0.
std::optional<bool> looseBool(const PlistNode &node)
{
    if (const auto value = node.toBool())
        return value;
    if (const auto value = node.toInteger()) {
        if (*value == 1 || *value == 0)
            return *value == 1;
        // An integer such as 2 ends here as "no answer" and leaves the default to the caller; it
        // is not tried again as a real.
        return std::nullopt;
    }
    if (const auto value = node.toReal()) {
        if (*value == 1.0 || *value == 0.0)
            return *value == 1.0;
    }
    return std::nullopt;
}

} // namespace

namespace {

// Shared by ownerOf() and resolveOwner(), which differ only in the factsOf they pass: one reads
// through the cache, the other straight from disk.
template <typename FactsOf>
ExtensionScanner::Owner ownerWith(const QString &appexPath, const QString &fallbackBundleID, const FactsOf &factsOf)
{
    const QStringList components = appexPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Walking back from the end finds the innermost app. For
    // "/Applications/Foo.app/Contents/PlugIns/Bar.appex" the loop passes Bar.appex, PlugIns and
    // Contents, stops at index 1, and mid(0, 2) rebuilds "/Applications/Foo.app". An app nested in
    // another app is thus its own owner.
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        if (!components.at(i).endsWith(appSuffix))
            continue;
        // Rebuilt from its components, so doubled or trailing slashes are gone.
        QString appPath = components.mid(0, i + 1).join(QLatin1Char('/'));
        // Splitting with SkipEmptyParts lost the leading slash, so an absolute path gets it back;
        // a relative path stays relative.
        if (appexPath.startsWith(QLatin1Char('/')))
            appPath.prepend(QLatin1Char('/'));
        // The display name may still carry ".app", which is taken off so that rows show the bare
        // app name.
        QString name = displayNameAtPath(appPath);
        if (name.endsWith(appSuffix))
            name.chop(appSuffix.size());
        return ExtensionScanner::Owner{name, appPath, factsOf(appPath).identifier};
    }
    // No app encloses the bundle: its own name is used, or else the last dotted piece of the
    // fallback id. The empty appPath tells callers to build the row's id from something else.
    return ExtensionScanner::Owner{factsOf(appexPath).name.value_or(lastDottedPiece(fallbackBundleID)), std::nullopt,
                                   std::nullopt};
}

} // namespace

// A null runner, paths, reader or cache is replaced by a default, so the other methods use these
// members without checking them. A cache made here belongs to this scanner alone; pass one in to
// share what was read.
ExtensionScanner::ExtensionScanner(ExtensionScannerOptions options, std::shared_ptr<const ToolRunner> runner,
                                   std::shared_ptr<const Paths> paths, InfoReader readInfo,
                                   std::shared_ptr<BundleFactsCache> facts)
    : m_options(std::move(options)),
      m_runner(runner ? std::move(runner) : defaultToolRunner()),
      m_paths(paths ? std::move(paths) : defaultPaths()),
      m_readInfo(readInfo ? std::move(readInfo) : InfoReader(&BundleInfo::readInfoPlist)),
      m_facts(facts ? std::move(facts) : std::make_shared<BundleFactsCache>())
{
}

// Each lookup is made in the name of the extension scan, the same user that scan() opens and
// closes its pass for.
BundleFacts ExtensionScanner::factsOf(const QString &bundlePath) const
{
    return m_facts->factsOf(bundlePath, BundleFactsCache::User::extensionScan, m_readInfo);
}

ExtensionScanner::Owner ExtensionScanner::ownerOf(const QString &appexPath, const QString &fallbackBundleID) const
{
    return ownerWith(appexPath, fallbackBundleID, [this](const QString &path) { return factsOf(path); });
}

// The labels are more than display text: pluginRegistryRows() compares against "File Providers",
// appsOnlyCategories() holds "Quick Look", and each label starts its row's id. Renaming one here
// alone would silently switch off its filter.
const QHash<QString, ExtensionScanner::Category> &ExtensionScanner::appexCategories()
{
    static const QHash<QString, Category> table = [] {
        const Category actions{QStringLiteral("Actions"), 1};
        const Category fileProviders{QStringLiteral("File Providers"), 5};
        const Category network{QStringLiteral("Network Extensions"), 8};
        const Category audio{QStringLiteral("Audio Plug-ins"), 13};
        return QHash<QString, Category>{
            {QStringLiteral("com.apple.services"), actions},
            {QStringLiteral("com.apple.ui-services"), actions},
            {QStringLiteral("com.apple.fileprovider-nonui"), fileProviders},
            {QStringLiteral("com.apple.fileprovider-actionsui"), fileProviders},
            {QStringLiteral("com.apple.FinderSync"), fileProviders},
            {QStringLiteral("com.apple.fskit.fsmodule"), {QStringLiteral("File System Extensions"), 6}},
            {QStringLiteral("com.apple.share-services"), {QStringLiteral("Sharing"), 11}},
            {QStringLiteral("com.apple.photo-editing"), {QStringLiteral("Photos Editing"), 9}},
            {QStringLiteral("com.apple.quicklook.preview"), {QStringLiteral("Quick Look"), 10}},
            {QStringLiteral("com.apple.networkextension.packet-tunnel"), network},
            {QStringLiteral("com.apple.networkextension.app-proxy"), network},
            {QStringLiteral("com.apple.networkextension.filter-data"), network},
            {QStringLiteral("com.apple.networkextension.filter-packet"), network},
            {QStringLiteral("com.apple.networkextension.dns-proxy"), network},
            {QStringLiteral("com.apple.AudioUnit"), audio},
            {QStringLiteral("com.apple.AudioUnit-UI"), audio},
        };
    }();
    return table;
}

// "Network Extensions" has the same label and order as in appexCategories(), so rows from both
// sources sort into one group.
const QHash<QString, ExtensionScanner::Category> &ExtensionScanner::systemCategories()
{
    static const QHash<QString, Category> table{
        {QStringLiteral("driver_extension"), {QStringLiteral("Driver Extensions"), 4}},
        {QStringLiteral("cmio"), {QStringLiteral("Camera Extensions"), 2}},
        {QStringLiteral("network_extension"), {QStringLiteral("Network Extensions"), 8}},
    };
    return table;
}

const QSet<QString> &ExtensionScanner::appsOnlyCategories()
{
    static const QSet<QString> labels{QStringLiteral("Quick Look")};
    return labels;
}

std::optional<QString> ExtensionScanner::runTool(const QString &program, const QStringList &arguments) const
{
    return m_runner->run(program, arguments).output;
}

QString ExtensionScanner::homeApplicationsDirectory() const
{
    return joinPath(m_paths->homeDirectory(), QStringLiteral("Applications"));
}

bool ExtensionScanner::isUserApp(const QString &path) const
{
    const QString &apps = m_options.applicationsDirectory;
    // The trailing slash keeps a sibling folder out: "/Applications Old/Foo.app" starts with
    // "/Applications" but not with "/Applications/".
    const QString appsPrefix = apps.endsWith(QLatin1Char('/')) ? apps : apps + QLatin1Char('/');
    return path.startsWith(appsPrefix) || path.startsWith(homeApplicationsDirectory() + QLatin1Char('/'));
}

// ---- plug-in registry

std::optional<ExtensionScanner::RawAppex> ExtensionScanner::parseRawLine(const QString &line)
{
    // A line has tab-separated columns with the mark and "id(version)" in the first and the path
    // in the last. Fewer than four columns, or a path not ending in ".appex", means the line is no
    // entry.
    const QStringList columns = line.split(QLatin1Char('\t'));
    if (columns.size() < 4)
        return std::nullopt;
    const QString path = trimBlanks(columns.last());
    if (!path.endsWith(appexSuffix))
        return std::nullopt;
    // The id is the last space-separated piece of the first column and whatever stands before it
    // is the mark. "-    com.acme.share(1.2)" gives the pieces "-" and "com.acme.share(1.2)", so
    // the entry is disabled and its id becomes "com.acme.share".
    QStringList pieces = columns.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString token = pieces.takeLast();
    // Only the pieces before the id are searched, since an id may itself hold a hyphen. No mark,
    // or any mark without "-", counts as enabled.
    const bool enabled = !pieces.join(QString()).contains(QLatin1Char('-'));
    const qsizetype paren = token.indexOf(QLatin1Char('('));
    const QString bundleID = paren < 0 ? token : token.left(paren);
    if (bundleID.isEmpty())
        return std::nullopt;
    return RawAppex{bundleID, enabled, path};
}

std::optional<QString> ExtensionScanner::extensionPoint(const QString &appexPath)
{
    return BundleFacts::of(BundleInfo::readInfoPlist(appexPath)).extensionPoint;
}

// The static counterpart of ownerOf(): it needs no scanner, and reads Info.plist afresh on each
// call.
ExtensionScanner::Owner ExtensionScanner::resolveOwner(const QString &appexPath, const QString &fallbackBundleID)
{
    return ownerWith(appexPath, fallbackBundleID,
                     [](const QString &path) { return BundleFacts::of(BundleInfo::readInfoPlist(path)); });
}

// Each line passes through parsing, the lookup of its extension point and the type filters, and is
// then folded into the row of its type and owning app. Lines that fail any step are skipped
// without ending the scan.
QList<InstalledExtension> ExtensionScanner::pluginRegistryRows(const QString &pluginkitOutput) const
{
    QHash<QString, InstalledExtension> rows;
    QStringList order; // first appearance of each id, so the result follows the output
    for (const QString &line : splitLines(pluginkitOutput)) {
        const auto raw = parseRawLine(line);
        if (!raw)
            continue;
        // The registry's output does not give the type, so it comes from the bundle's Info.plist.
        // A bundle with no extension point, or one the table does not list, gives no row.
        const auto point = factsOf(raw->path).extensionPoint;
        if (!point)
            continue;
        const auto category = appexCategories().constFind(*point);
        if (category == appexCategories().constEnd())
            continue;
        // The system's own file providers and Finder Sync extensions are not the user's business.
        if (category->label == QLatin1String("File Providers") && raw->bundleID.startsWith(QLatin1String("com.apple.")))
            continue;
        if (appsOnlyCategories().contains(category->label) && !isUserApp(raw->path))
            continue;
        const Owner owner = ownerOf(raw->path, raw->bundleID);
        // Two sharing extensions in Foo.app both get "Sharing|/Applications/Foo.app" and become
        // one row. Without an enclosing app the bundle id keeps rows apart.
        const QString id = category->label + QLatin1Char('|') + owner.appPath.value_or(raw->bundleID);
        const auto previous = rows.constFind(id);
        // The enabled flag is carried over from the earlier row before insert replaces it. If the
        // first line of an app is enabled and the second is not, the row keeps the first's place
        // and enabled state but takes the second's bundle id and path. The iterator must not be
        // used after the insert, which may invalidate it.
        const bool enabled = raw->isEnabled || (previous != rows.constEnd() && previous->isEnabled);
        if (previous == rows.constEnd())
            order.append(id);
        rows.insert(id, InstalledExtension{id, raw->bundleID, owner.name, category->label, category->order,
                                           owner.appPath, owner.bundleID, enabled, raw->path});
    }
    QList<InstalledExtension> result;
    result.reserve(order.size());
    // QHash has no useful order of its own, so the rows are read back through the list of ids.
    for (const QString &id : order)
        result.append(rows.value(id));
    return result;
}

QList<InstalledExtension> ExtensionScanner::scanPluginRegistry() const
{
    const auto output = runTool(m_options.pluginkitPath,
                                {QStringLiteral("-m"), QStringLiteral("-A"), QStringLiteral("-v")});
    // No output from the tool is treated as a source without rows, so the other sources still
    // count.
    if (!output)
        return {};
    return pluginRegistryRows(*output);
}

// ---- system extensions

QList<InstalledExtension> ExtensionScanner::parseSystemExtensions(const QString &text)
{
    // Fixed key order decides a header that names more than one kind.
    static const std::array<QString, 3> keys{QStringLiteral("driver_extension"), QStringLiteral("cmio"),
                                             QStringLiteral("network_extension")};
    QList<InstalledExtension> rows;
    std::optional<Category> current;
    // Lines are handled in order with one piece of state: the type set by the last "---" header,
    // which applies to each line below it until the next header.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("---"))) {
            // Cleared before the search, so that a section of an unlisted kind does not inherit
            // the type of the section before it.
            current.reset();
            for (const QString &key : keys) {
                if (line.contains(key)) {
                    current = systemCategories().value(key);
                    break;
                }
            }
            continue;
        }
        if (!current)
            continue;
        // Skips the column headings and the line that counts the extensions, which are not
        // entries.
        if (line.startsWith(QLatin1String("enabled")) || line.endsWith(QLatin1String("extension(s)")))
            continue;
        // Empty columns are kept here, unlike in the line split above: an entry with no mark
        // begins with a tab, and dropping its empty first column would shift the id and name.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 5)
            continue;
        const bool enabled = trimBlanks(columns.at(0)) == QLatin1String("*");
        QString bundleID = columns.at(3);
        // The id column also carries the version: in "com.acme.vpn (1.2/3)" the " (" is found at
        // 12, and truncating there leaves "com.acme.vpn".
        if (const qsizetype version = bundleID.indexOf(QLatin1String(" ("));
            version >= 0)
            bundleID.truncate(version);
        if (bundleID.isEmpty())
            continue;
        QString name = trimBlanks(columns.at(4));
        if (name.isEmpty())
            name = bundleID;
        // The path of an owning app is not known from this output, so the row's id is built from
        // the bundle id. Repeated ids stay as separate rows here; scan() keeps the last.
        rows.append(InstalledExtension{current->label + QLatin1Char('|') + bundleID, bundleID, name, current->label,
                                       current->order, std::nullopt, bundleID, enabled, QString()});
    }
    return rows;
}

QList<InstalledExtension> ExtensionScanner::scanSystemExtensions() const
{
    const auto output = runTool(m_options.systemExtensionsCtlPath, {QStringLiteral("list")});
    if (!output)
        return {};
    return parseSystemExtensions(*output);
}

// ---- Dock tiles

// Each app bundle with its path and its name in its folder. The folders stay
// open while the bundles are looked into: every look at a bundle's files
// starts there, a walk of a few steps instead of one from the root.
class ExtensionScanner::AppBundles {
public:
    // The entry borrows the descriptor of a folder that AppBundles owns, so it may be used only
    // while the AppBundles object lives.
    struct App {
        QString path;
        BundleFactsCache::InFolder entry;
    };

    AppBundles() = default;
    // A copy would close the same descriptors a second time in its destructor.
    AppBundles(const AppBundles &) = delete;
    AppBundles &operator=(const AppBundles &) = delete;
    ~AppBundles()
    {
        for (const int fd : std::as_const(m_folders))
            ::close(fd);
    }

    void addFolder(const QString &folder)
    {
        // A folder that cannot be opened, such as a home without its own Applications folder, adds
        // no apps and is no error.
        const int fd = openFolder(AT_FDCWD, QFile::encodeName(folder).constData());
        if (fd < 0)
            return;
        // From here the destructor closes the descriptor; the entries added below keep referring
        // to it.
        m_folders.append(fd);
        // Every scan lists the apps again: only ".app" names are decoded, and
        // each keeps its name as the system has it for the looks inside.
        static const std::string_view suffix(".app");
        QList<QByteArray> names;
        forEachFolderEntry(fd, [&names](const char *entry, unsigned char) {
            const std::string_view name(entry);
            if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
                names.append(QByteArray(name.data(), qsizetype(name.size())));
        });
        // A fixed order, whatever the file system's.
        std::sort(names.begin(), names.end());
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        m_apps.reserve(m_apps.size() + names.size());
        for (QByteArray &name : names) {
            // File names are UTF-8 here, as QFile::decodeName takes them;
            // decoded straight behind the folder, in one allocation.
            QString path(prefix.size() + name.size(), Qt::Uninitialized);
            std::copy(prefix.cbegin(), prefix.cend(), path.begin());
            // The buffer was sized in bytes, while UTF-8 may decode to fewer UTF-16 units: "é.app"
            // is 6 bytes with a composed é but 5 units. The end pointer gives the true length for
            // the truncate below.
            QStringDecoder decode(QStringDecoder::Utf8);
            const QChar *end = decode.appendToBuffer(path.data() + prefix.size(), name);
            path.truncate(end - path.constData());
            m_apps.append(App{std::move(path), {fd, std::move(name)}});
        }
    }

    const QList<App> &apps() const { return m_apps; }

private:
    QList<int> m_folders;
    QList<App> m_apps;
};

// The system-wide folder comes before the one in the home, which also sets the order in which the
// two bundle scans produce their rows.
std::unique_ptr<ExtensionScanner::AppBundles> ExtensionScanner::appBundles() const
{
    auto bundles = std::make_unique<AppBundles>();
    for (const QString &folder : {m_options.applicationsDirectory, homeApplicationsDirectory()})
        bundles->addFolder(folder);
    return bundles;
}

QList<InstalledExtension> ExtensionScanner::scanDockTiles() const
{
    // The temporary lives until the whole expression is done, so the folders stay open during the
    // scan.
    return scanDockTiles(*appBundles());
}

QList<InstalledExtension> ExtensionScanner::scanDockTiles(const AppBundles &bundles) const
{
    QList<InstalledExtension> rows;
    for (const AppBundles::App &app : bundles.apps()) {
        const QString &appPath = app.path;
        // Passing the entry lets the lookup start at the open folder. The facts are cached under
        // the same user as in factsOf().
        const BundleFacts facts = m_facts->factsOf(appPath, BundleFactsCache::User::extensionScan, m_readInfo,
                                                   &app.entry);
        if (!facts.hasDockTile)
            continue;
        // The folder's name less ".app", as displayNameAtPath and the chop
        // after it give: only a name ending twice in ".app" needs to know
        // whether the app is a folder now.
        QString name = appPath.mid(appPath.lastIndexOf(QLatin1Char('/')) + 1);
        // The cut is unconditional because addFolder() accepts only names ending in ".app".
        // "Foo.app" gives "Foo"; "Foo.app.app" gives "Foo.app" here and "Foo" after the next step
        // if it is a folder.
        name.chop(appSuffix.size());
        if (name.endsWith(appSuffix) && QFileInfo(appPath).isDir())
            name.chop(appSuffix.size());
        // An app whose Info.plist names no identifier is listed under its path instead, so the
        // field is not left empty.
        const QString bundleID = facts.identifier.value_or(appPath);
        rows.append(InstalledExtension{dockTilesLabel + QLatin1Char('|') + appPath, bundleID, name, dockTilesLabel,
                                       dockTilesOrder, appPath, bundleID, true, QString()});
    }
    return rows;
}

// ---- Finder quick actions

QString ExtensionScanner::finderQuickActionName(const QString &identifier)
{
    static const std::array<std::pair<QString, QString>, 6> fixedNames{{
        {QStringLiteral("com.apple.finder.CreatePDFQuickAction"), QStringLiteral("Create PDF")},
        {QStringLiteral("com.apple.finder.MarkupQuickAction"), QStringLiteral("Markup")},
        {QStringLiteral("com.apple.finder.RotateQuickAction"), QStringLiteral("Rotate")},
        {QStringLiteral("com.apple.finder.TrimQuickAction"), QStringLiteral("Trim")},
        {QStringLiteral("com.apple.finder.RemoveBackgroundQuickAction"), QStringLiteral("Remove Background")},
        {QStringLiteral("is.workflow.actions.image.convert.finder"), QStringLiteral("Convert Image")},
    }};
    // The fixed names go first, because the general rule below would give less readable ones:
    // "CreatePDF" rather than "Create PDF".
    for (const auto &[fixedIdentifier, name] : fixedNames) {
        if (identifier == fixedIdentifier)
            return name;
    }
    // For an unlisted action the name is cut out of the identifier:
    // "com.apple.finder.FooQuickAction" loses ".finder", then "QuickAction", which leaves
    // "com.apple.Foo", and its last piece is "Foo".
    QString cleaned = identifier;
    cleaned.remove(QStringLiteral(".finder"));
    cleaned.remove(QStringLiteral("QuickAction"));
    cleaned.remove(QStringLiteral("com.apple.finder."));
    return lastDottedPiece(cleaned);
}

QList<InstalledExtension> ExtensionScanner::parseFinderQuickActions(const QString &text)
{
    const PropertyList plist = PropertyList::parse(text.toUtf8());
    const PlistNode root = plist.root();
    // Output that does not parse to a dictionary at the top gives no rows.
    if (!root.isDictionary())
        return {};
    const PlistNode active = root.value("FinderActive");
    const PlistNode ordering = root.value("FinderOrdering");

    // The keys of both dictionaries are joined, so an action that appears only in the ordering is
    // listed too.
    QStringList keys;
    for (const PlistNode &dictionary : {active, ordering}) {
        for (const auto &member : dictionary.members())
            keys.append(member.first);
    }
    // The preferences give the keys as a set: a fixed order keeps duplicates' outcome stable.
    std::sort(keys.begin(), keys.end(), TextOrder::plainLess);
    // std::unique drops only neighbouring duplicates, so it depends on the sort before it. A key
    // found in both dictionaries then gives one row.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    QList<InstalledExtension> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys) {
        const QString identifier = QString(key).remove(QStringLiteral("APPEXTENSION-"));
        // The state comes from FinderActive alone. A stored 0 or false disables the action; a
        // value looseBool() cannot settle, such as 2, leaves it enabled.
        const bool enabled = looseBool(active.value(key)).value_or(true);
        rows.append(InstalledExtension{finderLabel + QLatin1Char('|') + identifier, identifier,
                                       finderQuickActionName(identifier), finderLabel, finderOrder, std::nullopt,
                                       std::nullopt, enabled, QString()});
    }
    return rows;
}

QList<InstalledExtension> ExtensionScanner::scanFinderQuickActions() const
{
    // The "-" sends the exported preferences to standard output, where the runner can collect
    // them, instead of to a file.
    const auto output = runTool(m_options.defaultsPath,
                                {QStringLiteral("export"), QStringLiteral("pbs"), QStringLiteral("-")});
    if (!output)
        return {};
    return parseFinderQuickActions(*output);
}

// ---- Spotlight importers

QList<InstalledExtension> ExtensionScanner::scanSpotlightImporters() const
{
    return scanSpotlightImporters(*appBundles());
}

// Gathers importer paths from the apps first and from the two Spotlight folders after them, then
// folds them into one row per owning app, or per importer when no app encloses it.
QList<InstalledExtension> ExtensionScanner::scanSpotlightImporters(const AppBundles &bundles) const
{
    static const QString importers = QStringLiteral("/Contents/Library/Spotlight");
    static const QByteArray importersBytes = QFile::encodeName(importers);
    QStringList candidates;
    const auto collectImporters = [&candidates](const QString &folder, const QStringList &entries) {
        for (const QString &entry : entries) {
            if (entry.endsWith(importerSuffix))
                candidates.append(joinPath(folder, entry));
        }
    };
    for (const AppBundles::App &app : bundles.apps()) {
        // The path is taken relative to the open app folder, so the bundles object must still be
        // alive. Most of the work for an app without importers ends at the stat in listFolder().
        const QStringList entries = listFolder(app.entry.joined(importersBytes).constData(), app.entry.folderFd);
        if (!entries.isEmpty())
            collectImporters(app.path + importers, entries);
    }
    for (const QString &folder : {m_options.spotlightDirectory,
                                  joinPath(m_paths->homeDirectory(), QStringLiteral("Library/Spotlight"))})
        collectImporters(folder, listFolder(QFile::encodeName(folder).constData()));

    QHash<QString, InstalledExtension> rows;
    QStringList order;
    for (const QString &candidate : candidates) {
        QString baseName = candidate.mid(candidate.lastIndexOf(QLatin1Char('/')) + 1);
        // Each candidate ends in ".mdimporter", so there is a dot to cut at: "Notes.mdimporter"
        // becomes "Notes", which serves as the name and id of last resort.
        baseName.truncate(baseName.lastIndexOf(QLatin1Char('.')));
        const Owner owner = ownerOf(candidate, baseName);
        // Importers in one app share an id, so the row stays at the place of the first but holds
        // the path of the last. A standalone importer is told apart by its own path.
        const QString id = spotlightLabel + QLatin1Char('|') + owner.appPath.value_or(candidate);
        if (!rows.contains(id))
            order.append(id);
        rows.insert(id, InstalledExtension{id, owner.bundleID.value_or(baseName), owner.name, spotlightLabel,
                                           spotlightOrder, owner.appPath, owner.bundleID, true, candidate});
    }
    QList<InstalledExtension> result;
    result.reserve(order.size());
    for (const QString &id : order)
        result.append(rows.value(id));
    return result;
}

// ---- the whole list

QList<InstalledExtension> ExtensionScanner::scan() const
{
    // The pass encloses every source, and so every cache lookup this scan makes; the value
    // returned here must be handed to endPass(). A source added later belongs between the two
    // calls.
    const std::uint64_t pass = m_facts->beginPass(BundleFactsCache::User::extensionScan);
    QHash<QString, InstalledExtension> rows;
    // Insert replaces, so the order of the calls below decides which row wins. A registry row
    // without an owning app, "Network Extensions|com.acme.vpn", gives way to the system extension
    // with the same bundle id.
    const auto merge = [&rows](const QList<InstalledExtension> &source) {
        for (const InstalledExtension &row : source)
            rows.insert(row.id, row);
    };
    merge(scanPluginRegistry());
    merge(scanSystemExtensions());
    // Listed once and passed to both bundle scans, which spares a second walk of the app folders
    // and shows both the same set of apps.
    const std::unique_ptr<AppBundles> apps = appBundles();
    merge(scanDockTiles(*apps));
    merge(scanFinderQuickActions());
    merge(scanSpotlightImporters(*apps));
    m_facts->endPass(BundleFactsCache::User::extensionScan, pass);

    // The values come out of the hash in no fixed order, so the sort below alone decides the order
    // of the result.
    QList<InstalledExtension> result = rows.values();
    // Ids are unique after the merge, so the last comparison leaves no two rows equal. That
    // matters because std::sort does not preserve the order of equal elements.
    std::sort(result.begin(), result.end(), [](const InstalledExtension &a, const InstalledExtension &b) {
        if (a.typeOrder != b.typeOrder)
            return a.typeOrder < b.typeOrder;
        if (const int byName = TextOrder::localizedCompare(a.displayName, b.displayName); byName != 0)
            return byName < 0;
        // Names the collation finds equal: keep the order stable across scans.
        return TextOrder::plainLess(a.id, b.id);
    });
    return result;
}

} // namespace qm
