/*
 * Tests how a bundle's signature is turned into a trust class and a signer name, from two sides. A
 * scripted signing service feeds SignatureChecker::check with chosen statuses, accepted
 * requirements and certificate names and logs the calls, so the table in verdicts_data() fixes
 * both the verdict and the exact order of the questions asked. The Linux service is then run on
 * real bundles in a temporary home, where no result may count as trustworthy. A third test ties
 * the trust classes to their raw strings.
 */
#include "BundleBuilder.h"
#include "CodeSigning.h"
#include "FakeCodeSigning.h"
#include "SignatureChecker.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

// QFETCH and addColumn need the type known to Qt's meta-type system. The macro has to stand at
// global scope, hence the full name in spite of the using directives.
Q_DECLARE_METATYPE(qm::test::FakeCode)

namespace {

// Nothing has to exist at this path: it is the key under which the fake holds its code object, and
// each logged call is checked against it.
const QString appPath = QStringLiteral("/Volumes/Test/Some.app");
// The three requirement texts as QString, used both to tell the fake what a code satisfies and to
// recognise a requirement in the call log.
const QString apple = QString::fromLatin1(SignatureChecker::appleRequirement);
const QString developerID = QString::fromLatin1(SignatureChecker::developerIDRequirement);
const QString appStore = QString::fromLatin1(SignatureChecker::appStoreRequirement);

// Status and object are set separately so that they can contradict each other, as in a success
// that yields no object.
FakeCode withCreateStatus(int status, bool yieldsObject)
{
    FakeCode code;
    code.createStatus = status;
    code.yieldsObject = yieldsObject;
    return code;
}

// Everything but the status would pass as Developer ID, so a verdict of unsigned or invalid can
// only come from the validity check.
FakeCode withValidity(int status)
{
    FakeCode code = FakeCode::signedBy({QStringLiteral("Developer ID Application: A (B)")}, {developerID});
    code.validityStatus = status;
    return code;
}

// An entry of nullopt stands for a certificate whose name cannot be read. The list may also be
// empty, which differs from a default FakeCode, where no list was set.
FakeCode withLeafNames(const QList<std::optional<QString>> &names, int informationStatus = CodeSigningStatus::success)
{
    FakeCode code;
    code.certificateCommonNames = names;
    code.informationStatus = informationStatus;
    return code;
}

// One call as "kind/flags", with the requirement's short name for checks.
QString describe(const FakeCodeSigning::Call &call)
{
    using Kind = FakeCodeSigning::CallKind;
    // Gives texts such as "create/0" or "check/4 apple", so a wrong sequence can be read directly
    // from the failed comparison.
    QString text = call.kind == Kind::createStaticCode ? QStringLiteral("create")
        : call.kind == Kind::checkValidity             ? QStringLiteral("check")
                                                       : QStringLiteral("info");
    text += QLatin1Char('/') + QString::number(call.flags);
    if (call.requirement) {
        text += QLatin1Char(' ');
        // A requirement that is none of the three known ones is shown in full, so it cannot pass
        // for an expected call.
        text += *call.requirement == apple         ? QStringLiteral("apple")
            : *call.requirement == developerID     ? QStringLiteral("developerID")
            : *call.requirement == appStore        ? QStringLiteral("appStore")
                                                   : *call.requirement;
    }
    return text;
}

} // namespace

class SignatureCheckerTest : public QObject {
    Q_OBJECT
private slots:
    // Each row scripts one code object and states the verdict, the signer and the calls. The calls
    // matter as much as the verdict: they show where the check stops and that a requirement is
    // asked for only when the name gives reason to.
    void verdicts_data()
    {
        QTest::addColumn<FakeCode>("code");
        QTest::addColumn<QString>("trust");
        QTest::addColumn<QVariant>("signer"); // invalid: no signer
        QTest::addColumn<QStringList>("calls");

        // These lists are the common beginnings of the call log. A code that fails the plain check
        // ends with opened; one that passes it but not the Apple requirement goes on to ask for
        // its signing information.
        const QStringList opened{QStringLiteral("create/0"), QStringLiteral("check/4")};
        const QStringList notApple = opened + QStringList{QStringLiteral("check/4 apple"), QStringLiteral("info/2")};
        const QString devName = QStringLiteral("Developer ID Application: Jane Doe (AB12CD34EF)");
        // The leaf certificate comes first; the signer is taken from it and not from the
        // authorities behind it.
        const QStringList devChain{devName, QStringLiteral("Developer ID Certification Authority"),
                                   QStringLiteral("Apple Root CA")};

        // This row and the next two show that a success status and an object are both needed. If
        // either is missing the code is unsigned and no validity check is made.
        QTest::newRow("no code object") << withCreateStatus(CodeSigningStatus::noCode, false) << "unsigned"
                                        << QVariant() << QStringList{QStringLiteral("create/0")};
        QTest::newRow("success without an object") << withCreateStatus(CodeSigningStatus::success, false)
                                                   << "unsigned" << QVariant() << QStringList{QStringLiteral("create/0")};
        QTest::newRow("object with a failure status") << withCreateStatus(CodeSigningStatus::noCode, true)
                                                      << "unsigned" << QVariant() << QStringList{QStringLiteral("create/0")};
        // This row and the next take the same calls and differ only in the status returned, which
        // decides between unsigned and invalid.
        QTest::newRow("not signed") << withValidity(CodeSigningStatus::unsignedCode) << "unsigned" << QVariant() << opened;
        QTest::newRow("signature does not verify")
            << withValidity(CodeSigningStatus::invalidSignature) << "invalid" << QVariant() << opened;

        // Apple is decided by the anchor before any certificate name is read.
        QTest::newRow("apple") << FakeCode::signedBy(devChain, {apple, developerID}) << "apple"
                               << QVariant(QStringLiteral("Apple"))
                               << opened + QStringList{QStringLiteral("check/4 apple")};

        // The signer is the leaf name without its prefix and its closing parenthesis: "Developer
        // ID Application: Jane Doe (AB12CD34EF)" becomes "Jane Doe".
        QTest::newRow("developer ID") << FakeCode::signedBy(devChain, {developerID}) << "developerID"
                                      << QVariant(QStringLiteral("Jane Doe"))
                                      << notApple + QStringList{QStringLiteral("check/4 developerID")};
        // Cutting at the first parenthesis would leave just "Acme"; the one inside the name has to
        // stay.
        QTest::newRow("developer ID, only the last parenthesis goes")
            << FakeCode::signedBy({QStringLiteral("Developer ID Application: Acme (Europe) Ltd (AB12)")}, {developerID})
            << "developerID" << QVariant(QStringLiteral("Acme (Europe) Ltd"))
            << notApple + QStringList{QStringLiteral("check/4 developerID")};
        // Nothing follows the prefix, so the signer is present but empty, which is not the same as
        // having none.
        QTest::newRow("developer ID, bare prefix")
            << FakeCode::signedBy({QStringLiteral("Developer ID Application:")}, {developerID}) << "developerID"
            << QVariant(QStringLiteral("")) << notApple + QStringList{QStringLiteral("check/4 developerID")};
        // The name fits both rules, by its prefix and by the words "Mac App", and the code
        // satisfies both requirements. The log shows that the App Store requirement is not even
        // asked for.
        QTest::newRow("developer ID before App Store")
            << FakeCode::signedBy({QStringLiteral("Developer ID Application: Mac App Makers (Z9)")},
                                  {developerID, appStore})
            << "developerID" << QVariant(QStringLiteral("Mac App Makers"))
            << notApple + QStringList{QStringLiteral("check/4 developerID")};
        // A self-made certificate may carry any name: without Apple's anchor it stays unidentified.
        QTest::newRow("forged developer ID name")
            << FakeCode::signedBy({QStringLiteral("Developer ID Application: Evil Corp (X1)")}) << "otherSigned"
            << QVariant(QStringLiteral("Developer ID Application: Evil Corp"))
            << notApple + QStringList{QStringLiteral("check/4 developerID")};
        // The code would satisfy the requirement, but without the prefix in the name nobody asks:
        // the calls end with the signing information.
        QTest::newRow("developer ID anchor without the name")
            << FakeCode::signedBy({QStringLiteral("Jane Doe (AB12)")}, {developerID}) << "otherSigned"
            << QVariant(QStringLiteral("Jane Doe")) << notApple;

        // The signer is a fixed label here, not the name found in the certificate; the next row
        // gets the same label from another leaf name.
        QTest::newRow("App Store, fixed name")
            << FakeCode::signedBy({QStringLiteral("Apple Mac OS Application Signing")}, {appStore}) << "appStore"
            << QVariant(QStringLiteral("Mac App Store")) << notApple + QStringList{QStringLiteral("check/4 appStore")};
        QTest::newRow("App Store, name contains Mac App")
            << FakeCode::signedBy({QStringLiteral("3rd Party Mac App Signer (Q)")}, {appStore}) << "appStore"
            << QVariant(QStringLiteral("Mac App Store")) << notApple + QStringList{QStringLiteral("check/4 appStore")};
        // The match is case-sensitive, so this name does not lead to the App Store check. The
        // signer is then the leaf name without its parenthesis.
        QTest::newRow("mac app in other case")
            << FakeCode::signedBy({QStringLiteral("3rd Party mac app Signer (Q)")}, {appStore}) << "otherSigned"
            << QVariant(QStringLiteral("3rd Party mac app Signer")) << notApple;
        // The name alone gets as far as the App Store check, which fails, and the verdict falls
        // back to otherSigned with the name as signer.
        QTest::newRow("forged App Store name")
            << FakeCode::signedBy({QStringLiteral("Apple Mac OS Application Signing")}) << "otherSigned"
            << QVariant(QStringLiteral("Apple Mac OS Application Signing"))
            << notApple + QStringList{QStringLiteral("check/4 appStore")};

        // The signature verifies, so the code counts as signed, but there is no name to show as
        // signer.
        QTest::newRow("ad-hoc, no certificate list") << FakeCode() << "otherSigned" << QVariant() << notApple;
        QTest::newRow("empty certificate list") << withLeafNames({}) << "otherSigned" << QVariant() << notApple;
        // An unreadable leaf is not replaced by the next certificate: "Some CA" must not appear as
        // the signer.
        QTest::newRow("leaf name unreadable")
            << withLeafNames({std::nullopt, QStringLiteral("Some CA")}) << "otherSigned" << QVariant() << notApple;
        // The names are there in the fake but must not be used, because the call that delivers
        // them reports a failure.
        QTest::newRow("signing information fails")
            << withLeafNames({QStringLiteral("Developer ID Application: A (B)")}, CodeSigningStatus::notAvailable)
            << "otherSigned" << QVariant() << notApple;
        QTest::newRow("plain name kept whole")
            << FakeCode::signedBy({QStringLiteral("Jane's Key"), QStringLiteral("Root")}) << "otherSigned"
            << QVariant(QStringLiteral("Jane's Key")) << notApple;
        // Removing the parenthesis leaves nothing, and the signer has to be an empty string, not
        // an absent one.
        QTest::newRow("name that is only a parenthesis")
            << FakeCode::signedBy({QStringLiteral(" (ABC)")}) << "otherSigned" << QVariant(QStringLiteral(""))
            << notApple;
    }
    void verdicts()
    {
        QFETCH(FakeCode, code);
        QFETCH(QString, trust);
        QFETCH(QVariant, signer);
        QFETCH(QStringList, calls);

        FakeCodeSigning signing;
        signing.setCode(appPath, code);
        const CodeSignature signature = SignatureChecker::check(appPath, signing);

        QCOMPARE(CodeSignature::rawValue(signature.trust), trust);
        // An invalid QVariant in the table means no signer, while one holding an empty string is
        // valid and asks for an empty signer.
        QCOMPARE(signature.signer.has_value(), signer.isValid());
        if (signer.isValid()) {
            QCOMPARE(*signature.signer, signer.toString());
            // QString compares null and empty as equal, so the comparison above cannot tell them
            // apart and this has to be checked on its own.
            QVERIFY(!signature.signer->isNull());
        }
        QStringList made;
        for (const auto &call : signing.calls()) {
            QCOMPARE(call.path, appPath);
            made.append(describe(call));
        }
        // Compares the whole log, so an extra, missing or reordered call fails the row even when
        // the verdict is right.
        QCOMPARE(made, calls);
    }

    void trustClasses()
    {
        using Trust = CodeSignature::Trust;
        // This list and raw below are matched by index, so an entry added to one needs its partner
        // at the same place in the other.
        const QList<std::pair<Trust, bool>> classes{{Trust::apple, true},        {Trust::developerID, true},
                                                    {Trust::appStore, true},     {Trust::otherSigned, false},
                                                    {Trust::unsigned_, false},   {Trust::invalid, false}};
        const QStringList raw{QStringLiteral("apple"),       QStringLiteral("developerID"), QStringLiteral("appStore"),
                              QStringLiteral("otherSigned"), QStringLiteral("unsigned"),    QStringLiteral("invalid")};
        for (qsizetype i = 0; i < classes.size(); ++i) {
            const Trust trust = classes.at(i).first;
            const bool trustworthy = classes.at(i).second;
            QCOMPARE((CodeSignature{trust, std::nullopt}.isTrustworthy()), trustworthy);
            QCOMPARE(CodeSignature::rawValue(trust), raw.at(i));
            QCOMPARE(CodeSignature::trustFromRawValue(raw.at(i)), std::optional<CodeSignature::Trust>(trust));
        }
        // Raw values are matched with their case: "apple" is known, "Apple" is not and yields no
        // trust class.
        QCOMPARE(CodeSignature::trustFromRawValue(QStringLiteral("Apple")), std::nullopt);
        // An empty signer is a signer: it differs from none.
        QVERIFY(!(CodeSignature{Trust::otherSigned, QStringLiteral("")} == CodeSignature{Trust::otherSigned, std::nullopt}));
    }

    // Linux verifies nothing, so no bundle ever reads as trustworthy.
    void linuxService_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QString>("trust");
        // Only a folder named _CodeSignature counts as a signature. The rows below lack one in
        // different ways, down to a path that does not exist and an empty one, and all read as
        // unsigned.
        QTest::newRow("signature folder") << "Signed.app" << "otherSigned";
        QTest::newRow("bundle without one") << "Plain.app" << "unsigned";
        QTest::newRow("signature entry that is a file") << "FileSig.app" << "unsigned";
        QTest::newRow("plain file") << "File.app" << "unsigned";
        QTest::newRow("missing path") << "Missing.app" << "unsigned";
        QTest::newRow("empty path") << "" << "unsigned";
    }
    void linuxService()
    {
        QFETCH(QString, relativePath);
        QFETCH(QString, trust);
        TestHome home;
        const QString root = home.filePath(QStringLiteral("apps"));
        const QString signedApp = makeBundle(root, QStringLiteral("Signed.app"), QStringLiteral("com.example.signed"));
        // The folder is left empty, as its presence alone makes the bundle otherSigned.
        QVERIFY(QDir().mkpath(signedApp + QStringLiteral("/Contents/_CodeSignature")));
        makeBundle(root, QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"));
        const QString fileSig = makeBundle(root, QStringLiteral("FileSig.app"));
        // The same name as in the signed bundle, but a plain file, so a mere test for existence
        // would give the wrong verdict.
        QVERIFY(touchFile(fileSig + QStringLiteral("/Contents/_CodeSignature")));
        QVERIFY(touchFile(root + QStringLiteral("/File.app")));

        // Joining an empty relative path to the root would name the apps folder, which exists; the
        // row is meant to pass a path that is really empty.
        const QString path = relativePath.isEmpty() ? QString() : root + QLatin1Char('/') + relativePath;
        const LinuxCodeSigning signing;
        const CodeSignature signature = SignatureChecker::check(path, signing);
        QCOMPARE(CodeSignature::rawValue(signature.trust), trust);
        // Holds for the signed bundle too: this service supplies no certificate name, so there is
        // no signer to report.
        QCOMPARE(signature.signer, std::nullopt);
        QVERIFY(!signature.isTrustworthy());

        // The anchored requirements are never vouched for, however the bundle looks.
        if (const auto code = signing.createStaticCode(signedApp, CodeSigningFlag::defaults).code) {
            // Runs for each data row, always on the signed bundle, the one most likely to be
            // accepted by mistake.
            for (const char *requirement : {SignatureChecker::appleRequirement, SignatureChecker::developerIDRequirement,
                                            SignatureChecker::appStoreRequirement})
                QVERIFY(signing.checkValidity(*code, CodeSigningFlag::doNotValidateResources,
                                              QString::fromLatin1(requirement))
                        != CodeSigningStatus::success);
        } else {
            // Without this branch a service that yields no object would skip the loop and the test
            // would pass without having checked anything.
            QFAIL("no code object for an existing bundle");
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SignatureCheckerTest)
#include "tst_signaturechecker.moc"
