// Writes a small seed corpus for every fuzz target, made with the test
// fixture builders only:  make_seeds <corpus folder>
#include "BundleBuilder.h"
#include "FixedClock.h"
#include "Grant.h"
#include "HostilePlists.h"
#include "JournalStore.h"
#include "PropertyList.h"
#include "ScanSnapshotStore.h"
#include "TccDbBuilder.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <cstdio>

using namespace qm;
using namespace qm::test;

namespace {

// Set once in main before the first writer runs; seedPath and the write-ahead-log work folder in
// hostileDatabases are both built from it.
QString corpus;

// Ends the whole program with status 1, so callers need no return after it. std::exit does not
// unwind the stack: local objects, such as an open TccDbBuilder, are not destroyed, and seeds
// already written stay on disk.
void fail(const QString &what)
{
    std::fprintf(stderr, "make_seeds: %s\n", qPrintable(what));
    std::exit(1);
}

// The target name becomes a subfolder of the corpus. The folder is created here as a side effect,
// so a caller can hand the returned path straight to a store or database builder. mkpath accepts a
// folder that already exists, which lets many seeds share one.
QString seedPath(const QString &target, const QString &name)
{
    const QString folder = corpus + QLatin1Char('/') + target;
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The content goes out as UTF-8 with nothing added, so a seed ends in a newline only if the caller
// put one there.
void text(const QString &target, const QString &name, const QString &content)
{
    if (!writeFile(seedPath(target, name), content.toUtf8()))
        fail(name);
}

// Each value in both plist formats.
void plists(const QString &target, const QString &name, const QVariant &value)
{
    // The name comes without an extension: "clients" gives clients.xml and clients.bin. If the XML
    // file cannot be written, the binary one is not tried.
    if (!writePlist(seedPath(target, name + QStringLiteral(".xml")), value, PlistFormat::xml)
        || !writePlist(seedPath(target, name + QStringLiteral(".bin")), value, PlistFormat::binary))
        fail(name);
}

// Each database has its own block, so one builder is closed and gone before the next one opens. An
// error text is read from the builder while it is still open.
void tccDatabases()
{
    {
        // The rows differ in what a reader has to tell apart: a client given as a bundle
        // identifier or as a path, a final number of 2, 0 or 3, and optional columns. The Apple
        // Events row also names the app it is aimed at.
        TccDbBuilder db(seedPath(QStringLiteral("tccdb"), QStringLiteral("standard.db")));
        if (!db.createAccessTable()
            || !db.insertAll({
                tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam"), 0, 2,
                       {{QStringLiteral("last_modified"), 700000000}, {QStringLiteral("auth_reason"), 4}}),
                tccRow(QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("/usr/local/bin/tool"), 1, 0),
                tccRow(QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("com.example.auto"), 0, 2,
                       {{QStringLiteral("indirect_object_identifier"), QStringLiteral("com.example.target")},
                        {QStringLiteral("indirect_object_identifier_type"), 0}}),
                tccRow(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.mic"), 0, 3),
            }))
            fail(db.lastError());
        db.close();
    }
    {
        // An older form: only the `allowed` column says the state.
        TccDbBuilder db(seedPath(QStringLiteral("tccdb"), QStringLiteral("old-columns.db")));
        // The insert names its four columns itself, matching the reduced table created just before
        // it. The || runs the insert only after the table has been made.
        if (!db.createAccessTable({QStringLiteral("service TEXT"), QStringLiteral("client TEXT"),
                                   QStringLiteral("client_type INTEGER"), QStringLiteral("allowed INTEGER")})
            || !db.insert({{QStringLiteral("service"), QStringLiteral("kTCCServiceAccessibility")},
                           {QStringLiteral("client"), QStringLiteral("com.example.old")},
                           {QStringLiteral("client_type"), 0},
                           {QStringLiteral("allowed"), 1}}))
            fail(db.lastError());
        db.close();
    }
    {
        // A well-formed SQLite file, so a reader gets past opening it and meets the absence of an
        // access table only when it looks for one.
        TccDbBuilder db(seedPath(QStringLiteral("tccdb"), QStringLiteral("no-access-table.db")));
        if (!db.exec(QStringLiteral("CREATE TABLE other (x)")))
            fail(db.lastError());
        db.close();
    }
}

// For content that must reach the file byte for byte. Binary property lists and images hold zero
// bytes and bytes that are not valid UTF-8, which a trip through QString, as in text(), would
// change.
void bytesSeed(const QString &target, const QString &name, const QByteArray &content)
{
    if (!writeFile(seedPath(target, name), content))
        fail(name);
}

// The nesting bombs that once crashed every reader of property lists: arrays
// nested 150,000 levels deep (XML and binary), 40,000 binary levels (slow to
// parse), a binary list whose shared arrays multiply, and one at the limit.
void nestingBombs(const QString &target)
{
    bytesSeed(target, QStringLiteral("deep-150000.xml"), xmlNestedPlist(150'000));
    bytesSeed(target, QStringLiteral("deep-512.xml"), xmlNestedPlist(512));
    // The %1 takes the plain number, so the names are deep-150000.bin, deep-40000.bin and
    // deep-512.bin.
    for (int levels : {150'000, 40'000, 512})
        bytesSeed(target, QStringLiteral("deep-%1.bin").arg(levels), binaryNestedPlist(levels));
    // Array i holds array i + 1 twice, so the number of ways to reach an array doubles at each
    // step: 2 for array 1, 4 for array 2, and 2^40, about a trillion, for array 40. The file
    // itself has only 41 small arrays; the cost falls on a reader that expands each reference
    // separately.
    QList<QList<quint32>> doubling;
    for (quint32 i = 0; i < 40; ++i)
        doubling.append(QList<quint32>{i + 1, i + 1});
    // Array 39 refers to index 40, so this empty array must exist to end the chain.
    doubling.append(QList<quint32>());
    bytesSeed(target, QStringLiteral("shared-arrays.bin"), binaryArraysPlist(doubling));
}

// JSON nested far deeper than any reader should follow.
void jsonNesting(const QString &target)
{
    // Openings and closings match, so the text is valid JSON of 300,000 bytes and depth is the
    // only unusual thing about it.
    bytesSeed(target, QStringLiteral("deep-150000.json"), QByteArray("[").repeated(150'000) + QByteArray("]").repeated(150'000));
    // An object member needs a value, hence the 1 in the middle, where the array seed can leave
    // its innermost array empty. Each level costs 5 bytes to open and 1 to close, 120,001 bytes in
    // all.
    bytesSeed(target, QStringLiteral("deep-objects.json"),
              QByteArray("{\"k\":").repeated(20'000) + "1" + QByteArray("}").repeated(20'000));
}

void locationClients()
{
    // The four clients take different routes through a reader: a boolean Authorized, a numeric
    // Authorization, a numeric Authorized with no other member, and a value that is no dictionary
    // at all.
    plists(QStringLiteral("location"), QStringLiteral("clients"),
           QVariantMap{
               {QStringLiteral("com.example.maps"),
                QVariantMap{{QStringLiteral("BundleId"), QStringLiteral("com.example.maps")},
                            {QStringLiteral("Authorized"), true},
                            {QStringLiteral("Registered"), QStringLiteral("/Applications/Maps.app")}}},
               {QStringLiteral("/usr/libexec/daemon"),
                QVariantMap{{QStringLiteral("Executable"), QStringLiteral("/usr/libexec/daemon")},
                            {QStringLiteral("Authorization"), 2}}},
               {QStringLiteral("com.example.denied"), QVariantMap{{QStringLiteral("Authorized"), 0}}},
               {QStringLiteral("not-a-dictionary"), 5},
           });
}

void notificationPrefs()
{
    // The qint64 parameter makes the flags an integer in the property list, whatever expression
    // the caller passes.
    const auto entry = [](const QString &id, qint64 flags) {
        return QVariantMap{{QStringLiteral("bundle-id"), id}, {QStringLiteral("flags"), flags}};
    };
    // com.example.off is the one entry without the 0x2000000 bit. The last entry is built by hand
    // because entry() would turn its flags into an integer: 33554432.0 is the same value as
    // 0x2000000, but stored as a real.
    plists(QStringLiteral("notifications"), QStringLiteral("ncprefs"),
           QVariantMap{{QStringLiteral("apps"),
                        QVariantList{entry(QStringLiteral("com.example.chat"), 0x2000000 | 0x10 | 0x2 | 0x4),
                                     entry(QStringLiteral("com.example.news"), 0x2000000 | 0x8 | 0x1000),
                                     entry(QStringLiteral("com.example.off"), 0x8),
                                     entry(QStringLiteral("_SYSTEM_CENTER_:x"), 0x2000000),
                                     QVariantMap{{QStringLiteral("bundle-id"), QStringLiteral("com.example.real")},
                                                 {QStringLiteral("flags"), 33554432.0}}}}});
}

void infoPlists()
{
    // Besides the usual strings this covers a date, raw data and a real. The date is in UTC, so
    // the seed does not depend on the time zone of the machine. The blob needs its explicit length
    // of 3, because its first byte is zero and would otherwise end it at once.
    plists(QStringLiteral("infoplist"), QStringLiteral("app"),
           QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.app")},
                       {QStringLiteral("CFBundleName"), QStringLiteral("Example")},
                       {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Example App")},
                       {QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")},
                       {QStringLiteral("NSDockTilePlugIn"), QStringLiteral("Tile.docktileplugin")},
                       {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("12.0")},
                       {QStringLiteral("Created"), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
                       {QStringLiteral("Blob"), QByteArray("\x00\x01\xfe", 3)},
                       {QStringLiteral("Ratio"), 1.5}});
    // Here the extension point sits one level down, inside NSExtension; the next seed puts it
    // under EXAppExtensionAttributes with a different key.
    plists(QStringLiteral("infoplist"), QStringLiteral("appex"),
           QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.app.share")},
                       {QStringLiteral("NSExtension"),
                        QVariantMap{{QStringLiteral("NSExtensionPointIdentifier"),
                                     QStringLiteral("com.apple.share-services")}}}});
    // This one has no CFBundleIdentifier, and its list mixes an integer, a string and a boolean.
    plists(QStringLiteral("infoplist"), QStringLiteral("exappex"),
           QVariantMap{{QStringLiteral("EXAppExtensionAttributes"),
                        QVariantMap{{QStringLiteral("EXExtensionPointIdentifier"),
                                     QStringLiteral("com.apple.fskit.fsmodule")}}},
                       {QStringLiteral("List"), QVariantList{1, QStringLiteral("two"), false}}});
}

// Seeds in the form of `defaults` output for the Finder's quick actions: XML property lists, and
// the message that stands in for one.
void quickActions()
{
    const QString pdf = QStringLiteral("APPEXTENSION-com.apple.finder.CreatePDFQuickAction");
    // Goes through text(), so these seeds exist in XML form only; the binary files for this target
    // come from nestingBombs in main.
    const auto write = [](const QString &name, const QVariant &value) {
        text(QStringLiteral("quickactions"), name, QString::fromUtf8(PropertyList::fromVariant(value).toXml()));
    };
    // The two dictionaries overlap in part: com.example.both is in FinderActive and
    // FinderOrdering, the PDF action only in the first and x.y only in the second. Keys appear
    // with and without the APPEXTENSION- prefix.
    write(QStringLiteral("active-and-ordering.plist"),
          QVariantMap{{QStringLiteral("FinderActive"),
                       QVariantMap{{pdf, false}, {QStringLiteral("com.example.both"), true}}},
                      {QStringLiteral("FinderOrdering"),
                       QVariantMap{{QStringLiteral("com.example.both"), 1}, {QStringLiteral("APPEXTENSION-x.y"), 2}}}});
    // The active state as an integer 0 and a real 1.0 instead of a boolean.
    write(QStringLiteral("numbers.plist"),
          QVariantMap{{QStringLiteral("FinderActive"),
                       QVariantMap{{QStringLiteral("is.workflow.actions.image.convert.finder"), 0},
                                   {QStringLiteral("com.example.real"), 1.0}}}});
    // Plain text where a property list would be expected, so the reader has to cope with input
    // that does not parse as one.
    text(QStringLiteral("quickactions"), QStringLiteral("missing-domain.txt"),
         QStringLiteral("Domain pbs does not exist\n"));
}

void pluginkit()
{
    const QString uuid = QStringLiteral("6E1F0D5C-1111-2222-3333-444455556666");
    const QString date = QStringLiteral("2024-05-01 10:00:00 +0000");
    // Fields are separated by tabs, and the first one carries the mark, the identifier and an
    // optional version. The lines vary the mark (+, -, none, !) and leave the version out once.
    // The third path has blanks around it, to be trimmed or kept by the reader, and the fourth
    // does not end in .appex.
    const QStringList lines{
        QStringLiteral("+    com.example.share(1.0)\t") + uuid + QLatin1Char('\t') + date
            + QStringLiteral("\t/Applications/A.app/Contents/PlugIns/Share.appex"),
        QStringLiteral("-    com.example.off(2)\t") + uuid + QLatin1Char('\t') + date
            + QStringLiteral("\t/Applications/B.app/Contents/PlugIns/Off.appex"),
        QStringLiteral("     com.example.plain\t") + uuid + QLatin1Char('\t') + date
            + QStringLiteral("\t /Users/me/Applications/C.app/Contents/PlugIns/Q.appex  "),
        QStringLiteral("!    com.example.notappex(1)\t") + uuid + QLatin1Char('\t') + date + QStringLiteral("\t/x.bundle"),
    };
    text(QStringLiteral("pluginkit"), QStringLiteral("listing.txt"), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The first line again without a closing newline, so that the end of the input also has to end
    // the record.
    text(QStringLiteral("pluginkit"), QStringLiteral("one-line.txt"), lines.first());
}

void systemExtensions()
{
    // A line starting with --- opens a category that applies to the rows below it, so a parser has
    // to carry it from line to line. The column titles appear only once. The driver row begins
    // with two empty fields and has a single blank as its name, which shifts the columns if empty
    // fields are dropped when splitting.
    const QStringList lines{
        QStringLiteral("2 extension(s)"),
        QStringLiteral("--- com.apple.system_extension.network_extension"),
        QStringLiteral("enabled\tactive\tteamID\tbundleID (version)\tname\t[state]"),
        QStringLiteral("*\t*\tTEAM\tcom.example.vpn (1.2/3)\tExample VPN\t[activated enabled]"),
        QStringLiteral("--- com.apple.system_extension.driver_extension"),
        QStringLiteral("\t\tTEAM\tcom.example.driver (1)\t \t[terminated waiting to uninstall on reboot]"),
        QStringLiteral("--- com.apple.system_extension.cmio"),
        QStringLiteral("*\t*\tTEAM\tcom.example.camera (4)\tCamera\t[activated enabled]"),
        QStringLiteral("--- com.apple.system_extension.endpoint_security"),
        QStringLiteral("*\t*\tTEAM\tcom.example.es (1)\tSecurity\t[activated enabled]"),
    };
    text(QStringLiteral("systemextensions"), QStringLiteral("list.txt"), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Builds a grant whose service, client and state vary while the rest is fixed. The client type and
// identity kind suit a bundle identifier, so pass no path as client. The constant lastModified
// keeps the seeds the same from run to run.
Grant grantFor(const QString &service, const QString &client, const QString &state)
{
    Grant grant;
    grant.sourceDatabase = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
    grant.service = service;
    grant.permission = service;
    grant.state = state;
    grant.client = client;
    grant.clientType = 0;
    grant.identityKind = QStringLiteral("bundleIdentifier");
    grant.lastModified = QStringLiteral("2024-05-01T10:00:00Z");
    return grant;
}

// The journal and the baseline are written by the stores themselves, so these two seeds follow the
// format the program saves. The hand-written texts beside them add the empty cases.
void stores()
{
    // A clock that moves only when set; with the real time, each run would produce different
    // files.
    FixedClock clock(utc(2024, 5, 1, 10, 0, 0));
    const QList<Grant> grants{
        grantFor(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam"), QStringLiteral("allowed")),
        grantFor(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.mic"), QStringLiteral("denied")),
    };

    const QString journal = seedPath(QStringLiteral("journal"), QStringLiteral("journal.json"));
    // A journal left by an earlier run in the same folder must go before load(), or its entries
    // would be taken over into this seed.
    QFile::remove(journal);
    JournalStore store(journal, clock.clock());
    store.load();
    // The note holds a dash outside ASCII, so the saved file also exercises text encoding.
    store.saveEdits({{grants.at(0).journalKey(), JournalEdit{QStringLiteral("Checked \u2014 fine."),
                                                             JournalStatus::expected, ReviewDateEdit::clear()}}});
    // The store was given this clock, so the second save happens 22 and a half hours after the
    // first.
    clock.set(utc(2024, 5, 2, 8, 30, 0));
    // The opposite case to the first edit: an empty note, and a review date that is set instead of
    // cleared.
    store.saveEdits({{grants.at(1).journalKey(),
                      JournalEdit{QString(), JournalStatus::reviewLater, ReviewDateEdit::set(utc(2024, 6, 1))}}});
    text(QStringLiteral("journal"), QStringLiteral("empty.json"), QStringLiteral("[]"));

    const QString baseline = seedPath(QStringLiteral("baseline"), QStringLiteral("baseline.json"));
    // A temporary store is enough, since only the file it leaves is wanted. The clock still stands
    // at 2 May, 08:30.
    ScanSnapshotStore(baseline, clock.clock()).saveBaseline(grants);
    text(QStringLiteral("baseline"), QStringLiteral("no-grants.json"),
         QStringLiteral("{\"grants\": [], \"scannedAt\": \"2024-05-01T10:00:00Z\"}"));
}

// These files go into the same tccdb folder as those of tccDatabases, so their names must stay
// different from the names used there.
void hostileDatabases()
{
    const QString target = QStringLiteral("tccdb");
    {
        TccDbBuilder db(seedPath(target, QStringLiteral("endless-view.db")));
        // A view takes the place of the access table. Its recursive query has no end condition and
        // yields clients c1, c2, c3 and so on without end. Creating the view does not run the
        // query, so this call returns at once; a reader needs its own limit on rows or time.
        if (!db.exec(QStringLiteral(
                "CREATE VIEW access AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                " SELECT 'kTCCServiceCamera' AS service, 'c' || i AS client, 0 AS client_type, 2 AS auth_value FROM n")))
            fail(db.lastError());
        db.close();
    }
    {
        TccDbBuilder db(seedPath(target, QStringLiteral("long-cell.db")));
        // A client of 70,000 characters is longer than the largest SQLite page, 65,536 bytes, so
        // the cell has to continue on overflow pages.
        if (!db.createAccessTable()
            || !db.insert(tccRow(QStringLiteral("kTCCServiceCamera"), QString(70'000, QLatin1Char('x')), 0, 2)))
            fail(db.lastError());
        db.close();
    }
    {
        // A database with its write-ahead log after it, as fuzz_tccdb splits them.
        const QString path = corpus + QStringLiteral("/wal-work/TCC.db");
        // The work folder sits beside the target folders, because SQLite needs the database and
        // its -wal file under their own names while both are in use. It is removed again below.
        QDir().mkpath(corpus + QStringLiteral("/wal-work"));
        TccDbBuilder db(path);
        // The journal mode is switched before the first write, so the table and both rows go
        // through the log. With automatic checkpoints off, they are not copied back into the main
        // file while the connection is open.
        if (!db.exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0")) || !db.createAccessTable()
            || !db.insert(tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.wal"), 0, 2))
            || !db.insert(tccRow(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.wal"), 0, 3)))
            fail(db.lastError());
        // Both files are read while the database is still open. Closing the last connection makes
        // SQLite move the log into the main file and delete it, which would leave nothing to
        // append.
        QFile main(path), log(path + QStringLiteral("-wal"));
        if (!main.open(QIODevice::ReadOnly) || !log.open(QIODevice::ReadOnly))
            fail(QStringLiteral("wal seed"));
        QByteArray bytes = main.readAll();
        // Pads the main part with zeros so that the log starts at a multiple of 512. A size of
        // 4096 gets (512 - 0) % 512 = 0 bytes, and a size of 1000 would get 512 - 488 = 24. The
        // outer % 512 keeps an exact fit from gaining a whole extra block.
        bytes.append(QByteArray((512 - bytes.size() % 512) % 512, '\0'));
        bytesSeed(target, QStringLiteral("with-wal.db"), bytes + log.readAll());
        // Closed before the folder is deleted, so SQLite does not lose files it still holds open.
        db.close();
        QDir(corpus + QStringLiteral("/wal-work")).removeRecursively();
    }
}

void settingsAndTrust()
{
    // trustedApps is JSON text stored as data inside the property list, while the other two lists
    // are ordinary string arrays. This seed therefore reaches a second parser through the first.
    plists(QStringLiteral("settings"), QStringLiteral("settings"),
           QVariantMap{{QStringLiteral("notifyOnNewGrants"), true},
                       {QStringLiteral("hasCompletedOnboarding"), false},
                       {QStringLiteral("fullyTrustedApps"), QStringList{QStringLiteral("com.example.a")}},
                       {QStringLiteral("securityTrustedApps"), QStringList{QStringLiteral("/Applications/A.app")}},
                       {QStringLiteral("trustedApps"), QByteArray("{\"com.example.a\":[\"a.b.c\"]}")}});
    nestingBombs(QStringLiteral("settings"));
    // Spellings other writers use: leading zeros, blanks, signs, -0, a number past a double.
    bytesSeed(QStringLiteral("settings"), QStringLiteral("spellings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>a</key><array><real>0.5</real><real> +2.5 </real><real >-0.0</real><real>1e400</real>"
              "<real>0x1.8p1</real><integer>0755</integer><integer>-010</integer>"
              "<date> 2001-01-01T00:00:00.5Z </date></array></dict></plist>\n");
    // 1e400 follows JSON's number grammar but lies beyond the largest double, about 1.8e308. It
    // stands next to a well-formed member, so the handling of both shows in one record.
    text(QStringLiteral("trustedapps"), QStringLiteral("past-a-double.json"),
         QStringLiteral("{\"com.example.other\":[\"x\"],\"com.example.stray\":1e400}"));
    // One key is a bundle identifier and the other a path, and the path has an empty list: a
    // member that is present but holds nothing.
    text(QStringLiteral("trustedapps"), QStringLiteral("record.json"),
         QStringLiteral("{\"com.example.a\":[\"Y2Ft.YnVuZGxl.YQ==.\",\"x\"],\"/Applications/B.app\":[]}"));
    // Valid JSON with the wrong root, so it passes the parser and has to be turned down by the
    // check that follows.
    text(QStringLiteral("trustedapps"), QStringLiteral("not-an-object.json"), QStringLiteral("[\"a\"]"));
    // Members of other kinds: skipped, and kept as they were.
    text(QStringLiteral("trustedapps"), QStringLiteral("mixed.json"),
         QStringLiteral("{\"com.example.a\":[\"x\",42,null],\"com.example.b\":42,\"com.example.c\":{\"d\":[1]}}"));
    jsonNesting(QStringLiteral("trustedapps"));
}

// An .icns file with one 1-pixel PNG entry, and one whose entry claims more than the file holds.
void appIcons()
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // Sizes in an .icns file are big-endian whatever the machine. The result is a QByteArray of
    // fixed length, so zero bytes in it survive the concatenations below.
    const auto be32 = [](quint32 value) {
        QByteArray out(4, '\0');
        qToBigEndian(value, out.data());
        return out;
    };
    // An entry's length counts its own 8 bytes of type and size as well as the picture.
    const QByteArray entry = "ic07" + be32(quint32(8 + png.size())) + png;
    // The file header counts itself too. In the result, the width of the PNG lies at byte 32: 8
    // for the file header, 8 for the entry header and 16 into the PNG. Two of the seeds below
    // overwrite the 4 bytes there. The last one appends such a copy without its file header,
    // leaving the declared length as it was.
    const QByteArray icns = "icns" + be32(quint32(8 + entry.size())) + entry;
    bytesSeed(QStringLiteral("appicon"), QStringLiteral("png.icns"), icns);
    // Found by fuzzing: a PNG entry whose header claims half a billion pixels
    // of width made the image plugin allocate gigabytes or decode for seconds.
    bytesSeed(QStringLiteral("appicon"), QStringLiteral("wide-png.icns"), QByteArray(icns).replace(32, 4, be32(0x21000001)));
    // The file length is right, 8 + 8 + 8 = 24, so only the entry's claim is false. In
    // icnsIsSound, 0x7fffffff exceeds the 16 bytes left after the file header, and the file is
    // refused.
    bytesSeed(QStringLiteral("appicon"), QStringLiteral("short-entry.icns"),
              "icns" + be32(24) + "ic08" + be32(0x7fffffff) + png.left(8));
    // Found by fuzzing: an entry after the declared end of the file, which the
    // image plugin still read.
    bytesSeed(QStringLiteral("appicon"), QStringLiteral("trailing-entry.icns"),
              icns + QByteArray(icns).replace(32, 4, be32(0x21000001)).mid(8));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        fail(QStringLiteral("usage: make_seeds <corpus folder>"));
    // Must come before the calls below, which depend on each other in no other way than through
    // this folder.
    corpus = QString::fromLocal8Bit(argv[1]);
    tccDatabases();
    locationClients();
    notificationPrefs();
    infoPlists();
    quickActions();
    pluginkit();
    systemExtensions();
    stores();
    hostileDatabases();
    settingsAndTrust();
    appIcons();
    // These targets read property lists too; settings already got its nesting seeds in
    // settingsAndTrust.
    for (const char *target : {"location", "notifications", "infoplist", "quickactions"})
        nestingBombs(QLatin1String(target));
    jsonNesting(QStringLiteral("journal"));
    jsonNesting(QStringLiteral("baseline"));
    return 0;
}
