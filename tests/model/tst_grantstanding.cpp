/*
 * Checks the small rules that decide a grant's standing, each as a table of cases fed to one free
 * function. The markers, path cache, disk check, journal entries, time and zone are all passed in,
 * so no case depends on the real disk or clock. The answers then meet in the badge cases, which
 * take missing, change, status and due as given and check which one wins. The journal's share of
 * that choice is checked once more by itself at the end.
 */
#include "FixedClock.h"
#include "GrantStanding.h"
#include "TestGrant.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

const QString camera = QStringLiteral("kTCCServiceCamera");

} // namespace

// Whether a grant counts as changed, missing or due for review: the lists
// and the report both ask these, so the cases that decide are checked here.
class GrantStandingTest : public QObject {
    Q_OBJECT
private slots:
    void changedSinceReview_data()
    {
        QTest::addColumn<QString>("markedKeyOf");
        QTest::addColumn<bool>("changed");
        // The grant under test is always com.ex.a; this column says whose key goes into the
        // markers.
        QTest::newRow("marked") << "com.ex.a" << true;
        QTest::newRow("another grant marked") << "com.ex.b" << false;
        QTest::newRow("nothing marked") << QString() << false;
    }

    void changedSinceReview()
    {
        QFETCH(QString, markedKeyOf);
        QFETCH(bool, changed);
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a"));
        QMap<QString, GrantChangeKind> markers;
        // An empty name leaves the map empty, which is the "nothing marked" case. Otherwise the
        // key is built from a grant of the same service, so only the client tells the two apart.
        if (!markedKeyOf.isEmpty())
            markers.insert(TestGrant(camera, markedKeyOf).journalKey(), GrantChangeKind::disabled);
        QCOMPARE(isChangedSinceReview(markers, grant), changed);
    }

    void appOrFileMissing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("cached"); // -1 not in the cache, 0 present, 1 missing
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("missing");
        // Without a path the grant counts as missing, even though the disk check would say yes.
        QTest::newRow("no path") << QString() << -1 << true << true;
        // A cached answer wins over the disk in both directions, as this row and the next show.
        // The disk is asked only when the path is not in the cache.
        QTest::newRow("cache says missing, disk says there") << "/Applications/A.app" << 1 << true << true;
        QTest::newRow("cache says present, disk says gone") << "/Applications/A.app" << 0 << false << false;
        QTest::newRow("not cached, on disk") << "/Applications/A.app" << -1 << true << false;
        QTest::newRow("not cached, gone") << "/Applications/A.app" << -1 << false << true;
    }

    void appOrFileMissing()
    {
        QFETCH(QString, path);
        QFETCH(int, cached);
        QFETCH(bool, onDisk);
        QFETCH(bool, missing);
        // An empty path in the table stands for a grant with no path at all, not one whose path is
        // an empty string.
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a"))
                                .at(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        QHash<QString, bool> cache;
        // With -1 nothing is inserted: an absent key means "not known", which differs from a
        // stored false, meaning present.
        if (cached >= 0)
            cache.insert(path, cached == 1);
        // Answers the same for any path. Mind the sense: true here means the file exists, while
        // true in the cache means it is missing.
        const PathCheck exists = [onDisk](const QString &) { return onDisk; };
        QCOMPARE(isAppOrFileMissing(grant, cache, exists), missing);
    }

    // A review is due from the start of its day in the user's zone, whatever the hour, and stays
    // due afterwards. Only an entry set to review later, with a date, can be due.
    void reviewDue_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("hasEntry");
        QTest::addColumn<int>("status");
        QTest::addColumn<QDateTime>("reviewDate");
        QTest::addColumn<bool>("due");
        // Now is 2026-03-10 12:00 UTC.
        const int later = int(JournalStatus::reviewLater);
        QTest::newRow("no entry") << "UTC" << false << later << QDateTime() << false;
        // Nearly twelve hours after now, yet due, since days are compared and not times.
        QTest::newRow("today, last minute") << "UTC" << true << later << utc(2026, 3, 10, 23, 59) << true;
        QTest::newRow("tomorrow, first minute") << "UTC" << true << later << utc(2026, 3, 11) << false;
        QTest::newRow("long past") << "UTC" << true << later << utc(2025, 1, 1) << true;
        QTest::newRow("no date") << "UTC" << true << later << QDateTime() << false;
        // The date has long passed, but the status is not review later, so it does not count.
        QTest::newRow("past date, remove soon") << "UTC" << true << int(JournalStatus::removeSoon) << utc(2025, 1, 1)
                                                << false;
        // Now is 01:00 on the 11th in Auckland: the 11th is the user's today, though not UTC's.
        QTest::newRow("the user's day") << "Pacific/Auckland" << true << later << utc(2026, 3, 11, 10) << true;
        // 23:00 on the 10th in Honolulu is the user's today, though UTC's tomorrow.
        QTest::newRow("the user's day, behind UTC") << "Pacific/Honolulu" << true << later << utc(2026, 3, 11, 9)
                                                    << true;
        // Honolulu is ten hours behind UTC, so 10:00 UTC on the 11th is midnight there, the first
        // minute of the user's tomorrow. One hour earlier, in the row above, is still today.
        QTest::newRow("the user's tomorrow") << "Pacific/Honolulu" << true << later << utc(2026, 3, 11, 10) << false;
    }

    void reviewDue()
    {
        QFETCH(QString, zone);
        QFETCH(bool, hasEntry);
        QFETCH(int, status);
        QFETCH(QDateTime, reviewDate);
        QFETCH(bool, due);
        const QTimeZone userZone(zone.toUtf8());
        // A zone the system's time zone data lacks would give an invalid QTimeZone, so the case
        // stops here and not with a misleading result.
        QVERIFY(userZone.isValid());
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a"));
        QMap<QString, JournalEntry> entries;
        // Another grant's entry, due, never counts for this one.
        const Grant other = TestGrant(camera, QStringLiteral("com.ex.other"));
        entries.insert(other.journalKey(), JournalEntry{other.journalKey(), QString(), JournalStatus::reviewLater,
                                                        utc(2025, 1, 1), utc(2025, 1, 1), utc(2025, 1, 1)});
        if (hasEntry) {
            // The last of the three dates is the review date. An invalid QDateTime from the table
            // becomes an empty optional, so "no date" is tested as an entry without one.
            entries.insert(grant.journalKey(),
                           JournalEntry{grant.journalKey(), QString(), JournalStatus(status), utc(2025, 1, 1),
                                        utc(2025, 1, 1),
                                        reviewDate.isValid() ? std::optional<QDateTime>(reviewDate) : std::nullopt});
        }
        // The same noon on 10 March that the rows are worked out from; changing it means working
        // out each row again.
        QCOMPARE(isReviewDue(entries, grant, utc(2026, 3, 10, 12), userZone), due);
    }

    // The one badge of a grant's standing: the first rule that applies.
    void badge_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("change"); // -1 no marker
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("text"); // empty: no badge
        QTest::addColumn<Tone>("tone");
        // Must stay negative, as the test reads any value below zero as no marker.
        const int none = -1;
        const int newKind = int(GrantChangeKind::new_);
        const int unknown = int(JournalStatus::unknown);
        const int later = int(JournalStatus::reviewLater);
        // The order is missing, then the change marker, then the journal. All three apply here and
        // only "Missing" shows.
        QTest::newRow("missing beats new and a due review") << true << newKind << later << true << "Missing" << Tone::red;
        QTest::newRow("missing, nothing else") << true << none << unknown << false << "Missing" << Tone::red;
        QTest::newRow("new") << false << newKind << unknown << false << "New" << Tone::green;
        QTest::newRow("changed beats a due review")
            << false << int(GrantChangeKind::changed) << later << true << "Changed" << Tone::orange;
        QTest::newRow("turned off beats a status")
            << false << int(GrantChangeKind::disabled) << int(JournalStatus::expected) << false << "Turned off"
            << Tone::red;
        QTest::newRow("review due") << false << none << later << true << "Review due" << Tone::orange;
        // With the same status as the row above, the due flag alone changes both the text and the
        // tone.
        QTest::newRow("review later, not due") << false << none << later << false << "Review later" << Tone::blue;
        QTest::newRow("expected") << false << none << int(JournalStatus::expected) << false << "Expected" << Tone::green;
        QTest::newRow("remove soon") << false << none << int(JournalStatus::removeSoon) << false << "Remove soon"
                                     << Tone::red;
        // The empty text means no badge is expected, so the tone in this row is never compared.
        QTest::newRow("nothing to flag") << false << none << unknown << false << QString() << Tone::secondary;
    }

    void badge()
    {
        QFETCH(bool, missing);
        QFETCH(int, change);
        QFETCH(int, status);
        QFETCH(bool, due);
        QFETCH(QString, text);
        QFETCH(Tone, tone);
        const auto kind = change < 0 ? std::nullopt : std::optional<GrantChangeKind>(GrantChangeKind(change));
        const auto badge = standingBadge(missing, kind, JournalStatus(status), due);
        // Checks first whether there is a badge at all; on a mismatch QCOMPARE returns, so the
        // comparison below runs only when both sides have one.
        QCOMPARE(badge.has_value(), !text.isEmpty());
        // The parentheses around the expected badge keep the macro from splitting its arguments at
        // the comma inside the braces.
        if (badge)
            QCOMPARE(*badge, (StandingBadge{text, tone}));
    }

    // The copied summary's Status line: the journal's part of the same rule,
    // which names every status, unknown too.
    void journalPart()
    {
        QCOMPARE(journalStanding(JournalStatus::reviewLater, true), QStringLiteral("Review due"));
        QCOMPARE(journalStanding(JournalStatus::reviewLater, false), QStringLiteral("Review later"));
        // Here unknown has a name, whereas the badge for it is left out.
        QCOMPARE(journalStanding(JournalStatus::unknown, false), QStringLiteral("Unknown"));
    }
};

QTEST_GUILESS_MAIN(GrantStandingTest)
#include "tst_grantstanding.moc"
