// Nothing leaves the machine: the Settings pane says Quillmere contains no
// networking code of its own. The QML runtime links Qt's network module for
// its own use (every non-local URL it would load is refused by our
// interceptor), so what is checked is ours: no target of ours links a
// networking library, the programs import no networking function, and no
// source of ours names a networking interface.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Library names that would mean networking of our own.
const QRegularExpression networkLibrary(QStringLiteral("network|socket|curl|ssl|http|grpc|zmq|websocket"),
                                        QRegularExpression::CaseInsensitiveOption);

// C functions that open, name or use a connection.
const QStringList networkFunctions{
    QStringLiteral("socket"),     QStringLiteral("connect"),      QStringLiteral("bind"),
    QStringLiteral("listen"),     QStringLiteral("accept"),       QStringLiteral("accept4"),
    QStringLiteral("sendto"),     QStringLiteral("recvfrom"),     QStringLiteral("sendmsg"),
    QStringLiteral("recvmsg"),    QStringLiteral("getaddrinfo"),  QStringLiteral("getnameinfo"),
    QStringLiteral("gethostbyname"), QStringLiteral("gethostbyname_r"), QStringLiteral("gethostbyaddr"),
};

// Qt's networking classes, and other libraries' prefixes, in demangled names.
const QRegularExpression networkClass(
    QStringLiteral("\\b(QNetwork\\w*|QAbstractSocket|QTcpSocket|QTcpServer|QUdpSocket|QSslSocket|QLocalSocket|"
                   "QLocalServer|QHostInfo|QHostAddress|QDnsLookup|QWebSocket\\w*|QHttp\\w*|QDtls\\w*|QSctp\\w*)::|"
                   "^curl_|^SSL_"));

// What source text would bring networking in: Qt's network module and its
// classes, the C socket and name-lookup headers, and QML's requests.
const QRegularExpression networkSource(
    QStringLiteral("QtNetwork|QtWebSockets|#include\\s*<(QNetwork\\w*|QTcpSocket|QUdpSocket|QSslSocket|"
                   "QLocalSocket|QHostInfo|QWebSocket|sys/socket\\.h|netdb\\.h|netinet/\\w+\\.h|arpa/inet\\.h|"
                   "curl/\\w+\\.h)>|XMLHttpRequest|WebSocket\\s*\\{"));

// The networking functions among a program's imported symbols, as `nm -D -C`
// prints them ("U name@version").
QStringList networkImports(const QStringList &symbols)
{
    QStringList found;
    for (QString symbol : symbols) {
        symbol = symbol.trimmed();
        if (symbol.startsWith(QLatin1String("U ")))
            symbol = symbol.mid(2).trimmed();
        const QString bare = symbol.section(QLatin1Char('@'), 0, 0);
        if (networkFunctions.contains(bare) || networkClass.match(bare).hasMatch())
            found << bare;
    }
    return found;
}

} // namespace

class NoNetworkTest : public QObject {
    Q_OBJECT
private slots:
    void importsAreRecognised_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("network");
        QTest::newRow("socket") << "U socket@GLIBC_2.2.5" << true;
        QTest::newRow("connect") << "U connect@GLIBC_2.2.5" << true;
        QTest::newRow("name lookup") << "U getaddrinfo@GLIBC_2.3" << true;
        QTest::newRow("network manager") << "U QNetworkAccessManager::get(QNetworkRequest const&)@Qt_6" << true;
        QTest::newRow("tcp socket") << "U QTcpSocket::QTcpSocket(QObject*)@Qt_6" << true;
        QTest::newRow("curl") << "U curl_easy_perform@CURL_OPENSSL_4" << true;
        QTest::newRow("signal connect") << "U QObject::connect(QObject const*, char const*, QObject const*, char const*, Qt::ConnectionType)@Qt_6" << false;
        QTest::newRow("bus connect") << "U QDBusConnection::connect(QString const&, QString const&, QString const&, QString const&, QObject*, char const*)@Qt_6" << false;
        QTest::newRow("file") << "U open64@GLIBC_2.2.5" << false;
    }

    void importsAreRecognised()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, network);
        QCOMPARE(!networkImports({symbol}).isEmpty(), network);
    }

    void noTargetOfOursLinksNetworking()
    {
        QFile file(QStringLiteral(QM_LINKS_FILE));
        QVERIFY2(file.open(QIODevice::ReadOnly), QM_LINKS_FILE);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 6);
        for (const QString &line : lines) {
            const QString target = line.section(QLatin1Char(':'), 0, 0);
            const QStringList libraries = line.section(QLatin1Char(':'), 1).split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
            for (const QString &library : libraries)
                QVERIFY2(!networkLibrary.match(library).hasMatch(), qPrintable(target + QStringLiteral(" links ") + library));
        }
    }

    void programsImportNoNetworkingFunction()
    {
        const QStringList programs = QStringLiteral(QM_PROGRAMS).split(QLatin1Char('|'));
        for (const QString &program : programs) {
            QProcess nm;
            nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("--undefined-only"), program});
            QVERIFY2(nm.waitForFinished(60000), "nm did not run");
            QCOMPARE(nm.exitCode(), 0);
            const QStringList symbols = QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // A program that imports nothing was not read at all.
            QVERIFY2(symbols.size() > 50, qPrintable(program));
            const QStringList found = networkImports(symbols);
            QVERIFY2(found.isEmpty(), qPrintable(program + QStringLiteral(": ") + found.join(QStringLiteral(", "))));
        }
    }

    void noSourceOfOursNamesNetworking()
    {
        QDirIterator it(QStringLiteral(QM_SOURCE_DIR),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js"),
                         QStringLiteral("CMakeLists.txt")},
                        QDir::Files, QDirIterator::Subdirectories);
        int read = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const auto match = networkSource.match(text);
            QVERIFY2(!match.hasMatch(), qPrintable(file.fileName() + QStringLiteral(": ") + match.captured(0)));
            ++read;
        }
        QVERIFY(read > 50);
    }
};

QTEST_GUILESS_MAIN(NoNetworkTest)
#include "tst_nonetwork.moc"
