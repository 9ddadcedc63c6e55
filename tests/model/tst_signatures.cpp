// The code-signature verdicts: each path checked once on the work runner, a
// failed check answered and not asked again, and Refresh, whose forced app
// rescan drops every verdict and failure so that paths are checked anew.
#include "ObjectFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

using Fixture = ObjectFixture;

} // namespace

class SignaturesTest : public QObject {
    Q_OBJECT
private slots:
    void eachPathIsCheckedOnce()
    {
        Fixture f;
        f.build();
        Signatures &signatures = *f.signatures;
        signatures.load(QStringLiteral("/x/A.app"));
        signatures.load(QStringLiteral("/x/A.app"));
        signatures.load(QStringLiteral("/x/throws.app"));
        signatures.load(QString());
        QCOMPARE(f.work->tasks.size(), 2);
        QCOMPARE(signatures.pending(), (QSet<QString>{QStringLiteral("/x/A.app"), QStringLiteral("/x/throws.app")}));
        f.finishWork();
        QVERIFY(signatures.verdicts().contains(QStringLiteral("/x/A.app")));
        QVERIFY(signatures.pending().isEmpty()); // also after the failed check
        signatures.load(QStringLiteral("/x/A.app"));
        QVERIFY(f.work->tasks.isEmpty());
    }

    // A check that throws leaves a failure, not a wait: the path is not
    // checked again by every row that looks, but Refresh asks again.
    void failedSignatureCheckIsAnsweredAndRetriedByRefresh()
    {
        Fixture f;
        f.startScanned();
        Signatures &signatures = *f.signatures;
        const QString path = QStringLiteral("/x/throws.app");
        QSignalSpy changed(&signatures, &Signatures::verdictsChanged);
        signatures.load(path);
        f.finishWork();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(signatures.failed(), QSet<QString>{path});
        QVERIFY(signatures.pending().isEmpty() && signatures.verdicts().isEmpty());
        signatures.load(path);
        QVERIFY(f.work->tasks.isEmpty());

        // Refresh drops the failure with the verdicts, and the path is checked anew.
        f.scanning->refresh(true);
        QCOMPARE(changed.size(), 2);
        QVERIFY(signatures.failed().isEmpty());
        f.finishScan(); // the next Refresh does not wait behind this one's scan
        signatures.load(path);
        // A failure from before a drop is not kept.
        signatures.load(QStringLiteral("/x/throws-too.app"));
        f.scanning->refresh(true);
        QVERIFY(signatures.pending().isEmpty());
        f.finishWork();
        QVERIFY(signatures.failed().isEmpty());
        signatures.load(path);
        f.finishWork();
        QCOMPARE(signatures.failed(), QSet<QString>{path});
        QCOMPARE(f.signatureChecks.count(path), 3);
    }
};

QTEST_GUILESS_MAIN(SignaturesTest)
#include "tst_signatures.moc"
