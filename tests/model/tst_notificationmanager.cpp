/*
 * Tests NotificationManager at two levels. A fake in-memory service shows what is posted and in
 * what order a click runs its callbacks; the D-Bus service is then driven over a private bus
 * daemon against a small notification server written here. Client and server share the test's
 * thread, so nothing arrives until the event loop turns, which is why bus results are awaited with
 * the QTRY macros. The server numbers its notices from 41, and the tests send those ids back as
 * clicks. Tests that need the daemon are skipped when it did not start.
 */
#include "FakeNotificationService.h"
#include "NotificationManager.h"
#include "NotificationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

using namespace qm;
using namespace qm::test;

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDaemon = QStringLiteral("/usr/bin/dbus-daemon");

// A message bus of our own, so the tests never meet the desktop's real
// notification server. No service folders: nothing can be started on demand.
class PrivateBus {
public:
    // Any failure here returns early or times out and leaves m_address empty; callers find out
    // through isRunning() and skip, since a constructor cannot use QSKIP for them.
    PrivateBus()
    {
        if (!QFile::exists(kDaemon) || !m_dir.isValid())
            return;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The daemon picks its own socket name inside the temporary folder, so parallel runs do
        // not collide. The folder's path is escaped because it lands in XML. The policy lets a
        // client own a name, which the fake server's registerService() needs, and send to any
        // destination.
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path().toHtmlEscaped())
                       .toUtf8());
        // Closing flushes the buffered text to disk; the daemon started next must find the whole
        // configuration.
        file.close();
        // Without forking, the daemon stays the direct child of m_daemon, so the destructor can
        // stop it. The address has to be printed because the socket's name is not known
        // beforehand.
        m_daemon.start(kDaemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted(10000) && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // The connection names are dropped from Qt's registry before the daemon stops. Tests declare
    // the bus ahead of the servers and services that use it, so those are destroyed first.
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            // A daemon that ignores the polite request for five seconds is killed; the last wait
            // then collects the process, so m_daemon is not destroyed while it still runs. If it
            // had already finished, that wait returns at once.
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    // Tells whether an address was read at construction, not whether the daemon is still alive
    // now.
    bool isRunning() const { return !m_address.isEmpty(); }

    // Each call is a separate client of the bus with its own unique name.
    QDBusConnection connect()
    {
        // Connection names are shared by the whole process, and connectToBus() hands back the
        // existing connection for a name already in use. The counter therefore spans all buses:
        // test-bus-1, test-bus-2 and so on, across tests.
        static int counter = 0;
        const QString name = QStringLiteral("test-bus-%1").arg(++counter);
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared before m_daemon so that it is destroyed after it: the folder holding the socket and
    // the configuration outlives the process.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// One recorded Notify call. The fields stand in the order of that call's arguments, and Notify
// fills them by position, so the two must change together.
struct Notice {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

} // namespace

// Stands in for the desktop's notification server.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    FakeNotificationServer(QDBusConnection connection, QStringList capabilities)
        : m_connection(std::move(connection)), m_capabilities(std::move(capabilities))
    {
    }

    bool start()
    {
        // The object is exported before the name is claimed: a client that sees the name owned can
        // already reach the object. If the export fails, the name is not claimed.
        return m_connection.registerObject(kNotificationsPath, this, QDBusConnection::ExportAllSlots)
            && m_connection.registerService(kNotifications);
    }

    // Sends over the server's own connection, so the signal carries the unique name that owns the
    // notification service. The "another sender" row bypasses this method for just that reason.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(kNotificationsPath, kNotifications, name);
        message.setArguments(arguments);
        m_connection.send(message);
    }

    QList<Notice> notices;
    bool hang = false; // take calls and never answer them

public slots:
    QStringList GetCapabilities()
    {
        // A delayed reply stops Qt from sending the return value, and no reply follows later, so
        // the caller stays waiting. Only this call looks at hang; Notify records its notice either
        // way.
        if (hang)
            setDelayedReply(true);
        return m_capabilities;
    }
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        notices.append(Notice{appName, replacesId, icon, summary, body, actions, hints, expireTimeout});
        // The id is the count after appending plus 40: the first notice gets 41, the second 42.
        // replacesId is recorded but not acted on, so a replacement would also add an entry and
        // get a fresh id.
        return uint(notices.size()) + 40;
    }

private:
    QDBusConnection m_connection;
    QStringList m_capabilities;
};

class NotificationManagerTest : public QObject {
    Q_OBJECT
private slots:
    void newGrantNotice()
    {
        auto service = std::make_shared<FakeNotificationService>();
        NotificationManager manager(service);
        // Constructing the manager must not ask for permission; only configure() does, and exactly
        // once.
        QVERIFY(service->authorizationRequests.isEmpty());

        manager.configure();
        QCOMPARE(service->authorizationRequests,
                 QList<NotificationOptions>{NotificationOption::alert | NotificationOption::sound});

        manager.notifyNewGrant(QStringLiteral("Test App"), QStringLiteral("Camera"), QStringLiteral("test"));
        manager.notifyNewGrant(QStringLiteral("Test App"), QStringLiteral("Camera"), QStringLiteral("test"));
        QCOMPARE(service->posted.size(), 2);
        const NotificationRequest &first = service->posted.at(0);
        QCOMPARE(first.title, QStringLiteral("New permission"));
        QCOMPARE(first.body, QStringLiteral("Test App was granted Camera."));
        QVERIFY(first.playSound);
        QCOMPARE(first.userInfo, (QVariantMap{{QStringLiteral("grantKey"), QStringLiteral("test")}}));
        // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters;
        // fromString() gives a null UUID for text that is not one.
        QCOMPARE(first.identifier.size(), 36);
        QVERIFY(!QUuid::fromString(first.identifier).isNull());

        // The same grant twice: two notices, neither replacing the other.
        const NotificationRequest &second = service->posted.at(1);
        QVERIFY(second.identifier != first.identifier);
        QCOMPARE(second.userInfo, first.userInfo);
    }

    void click_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<bool>("handlerSet");
        QTest::addColumn<QStringList>("opened");

        const QString key = QStringLiteral("Y2FtZXJh.YnVuZGxl.Y29tLmV4YW1wbGU=.");
        QTest::newRow("text key") << QVariantMap{{QStringLiteral("grantKey"), key}} << true << QStringList{key};
        // An empty text is still a text, so the handler is called with it; only a missing key or
        // one of another type is ignored.
        QTest::newRow("empty text key") << QVariantMap{{QStringLiteral("grantKey"), QString()}} << true
                                        << QStringList{QString()};
        QTest::newRow("no key") << QVariantMap{{QStringLiteral("other"), key}} << true << QStringList{};
        // QVariant would readily turn 42 or a byte array into text, so this row and the next fail
        // if the key's type is not checked before it is converted.
        QTest::newRow("number key") << QVariantMap{{QStringLiteral("grantKey"), 42}} << true << QStringList{};
        QTest::newRow("bytes key") << QVariantMap{{QStringLiteral("grantKey"), key.toUtf8()}} << true
                                   << QStringList{};
        // The key is fine but nobody listens: the click must pass without a call to the missing
        // handler and still activate the application.
        QTest::newRow("no handler yet") << QVariantMap{{QStringLiteral("grantKey"), key}} << false
                                        << QStringList{};
    }
    void click()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(bool, handlerSet);
        QFETCH(QStringList, opened);

        auto service = std::make_shared<FakeNotificationService>();
        NotificationManager manager(service);
        // Both callbacks write to one list, so it records their order as well as their calls.
        QStringList events;
        if (handlerSet)
            manager.setOnOpen([&events](QString key) { events.append(QStringLiteral("open ") + key); });
        manager.setActivateApplication([&events] { events.append(QStringLiteral("activate")); });
        manager.configure();

        service->click(userInfo);
        // The handler runs at once; activation is queued behind it.
        QStringList expected;
        for (const QString &key : std::as_const(opened))
            expected.append(QStringLiteral("open ") + key);
        // Checked before the event loop has turned, so an activation made directly inside click()
        // would already show here and fail.
        QCOMPARE(events, expected);
        // Activation is expected on every row, even when nothing opens: "text key" ends with the
        // open entry and then "activate", "no key" with "activate" alone.
        expected.append(QStringLiteral("activate"));
        QTRY_COMPARE(events, expected);
    }

    // The open handler runs on the thread that delivers the click, while activation must be
    // carried over to the main thread.
    void clickFromAnotherThread()
    {
        auto service = std::make_shared<FakeNotificationService>();
        NotificationManager manager(service);
        QThread *openThread = nullptr;
        QThread *activateThread = nullptr;
        QString openedKey;
        manager.setOnOpen([&](QString key) {
            openThread = QThread::currentThread();
            openedKey = key;
        });
        manager.setActivateApplication([&] { activateThread = QThread::currentThread(); });
        manager.configure();

        std::unique_ptr<QThread> worker(QThread::create(
            [&] { service->click(QVariantMap{{QStringLiteral("grantKey"), QStringLiteral("k")}}); }));
        worker->start();
        // The main thread is blocked here and runs no events, so a handler that needed its event
        // loop could not have run by the time the worker ends. The wait also makes the worker's
        // writes to the captured variables visible to the checks below.
        QVERIFY(worker->wait(30000));

        QCOMPARE(openedKey, QStringLiteral("k"));
        QCOMPARE(openThread, worker.get());
        QTRY_COMPARE(activateThread, QThread::currentThread());
    }

    void busRoundTrip_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("expectedBody");

        // The body is escaped only for a server that lists "body-markup": there "<b>" must arrive
        // as "&lt;b&gt;" to be shown literally, while a plain text server would display the
        // escapes themselves.
        QTest::newRow("server reads markup")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}
            << QStringLiteral("&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt; was granted Camera.");
        QTest::newRow("plain text server") << QStringList{QStringLiteral("actions"), QStringLiteral("body")}
                                           << QStringLiteral("<b>Tom & \"Jerry\"</b> was granted Camera.");
    }
    void busRoundTrip()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, expectedBody);
        // Declared first so that it is destroyed last, after the server and the manager that hold
        // connections to it.
        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is not installed");
        FakeNotificationServer server(bus.connect(), capabilities);
        QVERIFY(server.start());

        NotificationManager manager(std::make_shared<DBusNotificationService>(bus.connect()));
        QStringList opened;
        int activations = 0;
        manager.setOnOpen([&](QString key) { opened.append(key); });
        manager.setActivateApplication([&] { ++activations; });
        manager.configure();

        const QString key = QStringLiteral("a2V5.");
        // The 10 second limit lies below the usual 25 second D-Bus reply timeout, so a single
        // blocking call is enough to fail the check.
        QElapsedTimer clock;
        clock.start();
        manager.notifyNewGrant(QStringLiteral("<b>Tom & \"Jerry\"</b>"), QStringLiteral("Camera"), key);
        // The server answers on this very thread: a call that waited for it
        // would sit out the bus's whole timeout.
        QVERIFY2(clock.elapsed() < 10000, "posting waited for the server");

        QTRY_COMPARE(server.notices.size(), 1);
        const Notice notice = server.notices.constFirst();
        QCOMPARE(notice.appName, QStringLiteral("Quillmere"));
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.icon, QString());
        QCOMPARE(notice.summary, QStringLiteral("New permission"));
        QCOMPARE(notice.body, expectedBody);
        // Actions alternate between key and label: "default" is what the server sends back on a
        // click, "Open" is the text for the user.
        QCOMPARE(notice.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        QCOMPARE(notice.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
        QCOMPARE(notice.expireTimeout, -1);

        // 41 is the id of the first notice. The signal holds only that id and the action, so the
        // key that reaches the handler must come from what the client kept for id 41. The reply
        // with the id left on the same connection earlier and so arrives before the signal.
        server.emitSignal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")});
        QTRY_COMPARE(opened, QStringList{key});
        QTRY_COMPARE(activations, 1);
    }

    // Signals that must not open anything; each row ends with a genuine click
    // on a second notice, which arrives after the row's signal.
    void signalsThatAreNotClicks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("other action") << QStringLiteral("other action");
        QTest::newRow("unknown id") << QStringLiteral("unknown id");
        QTest::newRow("another sender") << QStringLiteral("another sender");
        QTest::newRow("after close") << QStringLiteral("after close");
    }
    // The server's signals arrive in the order they were sent. Had the row's signal been taken for
    // a click, "first" would stand in the list ahead of "second", and the exact comparison at the
    // end would not hold.
    void signalsThatAreNotClicks()
    {
        QFETCH(QString, kind);
        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is not installed");
        FakeNotificationServer server(bus.connect(), {QStringLiteral("actions")});
        QVERIFY(server.start());

        NotificationManager manager(std::make_shared<DBusNotificationService>(bus.connect()));
        QStringList opened;
        manager.setOnOpen([&](QString key) { opened.append(key); });
        manager.configure();
        manager.notifyNewGrant(QStringLiteral("A"), QStringLiteral("Camera"), QStringLiteral("first"));
        manager.notifyNewGrant(QStringLiteral("B"), QStringLiteral("Camera"), QStringLiteral("second"));
        // Both notices must have been received, and so numbered 41 and 42, before a signal can
        // refer to them.
        QTRY_COMPARE(server.notices.size(), 2);
        const uint first = 41;
        const uint second = 42;

        if (kind == QLatin1String("other action")) {
            // The id is a live one; only the action key differs from "default".
            server.emitSignal(QStringLiteral("ActionInvoked"), {first, QStringLiteral("snooze")});
        } else if (kind == QLatin1String("unknown id")) {
            server.emitSignal(QStringLiteral("ActionInvoked"), {99u, QStringLiteral("default")});
        } else if (kind == QLatin1String("another sender")) {
            // A third client sends a signal with the right path, interface, id and action; only
            // its sender differs from the owner of the notification name.
            QDBusConnection other = bus.connect();
            QDBusMessage spoof = QDBusMessage::createSignal(kNotificationsPath, kNotifications,
                                                            QStringLiteral("ActionInvoked"));
            spoof << first << QStringLiteral("default");
            QVERIFY(other.send(spoof));
            // A call to the bus returns only after the bus has passed the
            // signal on, so it reaches the client before the genuine click.
            QVERIFY(other.interface()->isServiceRegistered(kNotifications).value());
        } else if (kind == QLatin1String("after close")) {
            // Closing a notice ends its id's life, so the click that follows for 41 must find
            // nothing to open.
            server.emitSignal(QStringLiteral("NotificationClosed"), {first, 2u});
            server.emitSignal(QStringLiteral("ActionInvoked"), {first, QStringLiteral("default")});
        }

        server.emitSignal(QStringLiteral("ActionInvoked"), {second, QStringLiteral("default")});
        QTRY_COMPARE(opened, QStringList{QStringLiteral("second")});
    }

    void postingWithoutAServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no bus") << QStringLiteral("no bus");
        QTest::newRow("no server") << QStringLiteral("no server");
        QTest::newRow("server never answers") << QStringLiteral("server never answers");
    }
    void postingWithoutAServer()
    {
        QFETCH(QString, kind);
        QTemporaryDir nowhere;
        QVERIFY(nowhere.isValid());
        // Optional because each row builds only what it needs, and QDBusConnection has no default
        // constructor. The order matters: the server goes first on the way out, then the
        // connection, then the bus.
        std::optional<PrivateBus> bus;
        std::optional<QDBusConnection> connection;
        std::unique_ptr<FakeNotificationServer> server;
        if (kind == QLatin1String("no bus")) {
            // The folder is empty, so no socket exists at that path and the connection comes back
            // unconnected; the service must cope with being handed one.
            connection = QDBusConnection::connectToBus(
                QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus")), QStringLiteral("no-bus"));
            QVERIFY(!connection->isConnected());
        } else {
            bus.emplace();
            if (!bus->isRunning())
                QSKIP("dbus-daemon is not installed");
            connection = bus->connect();
            // This server owns the name, so the bus delivers calls to it and they stay unanswered.
            // In the "no server" row nobody owns the name, and the bus itself answers with an
            // error.
            if (kind == QLatin1String("server never answers")) {
                server = std::make_unique<FakeNotificationServer>(bus->connect(), QStringList{});
                server->hang = true;
                QVERIFY(server->start());
            }
        }

        auto service = std::make_shared<DBusNotificationService>(*connection);
        NotificationManager manager(service);
        manager.configure();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i)
            manager.notifyNewGrant(QStringLiteral("App"), QStringLiteral("Camera"), QStringLiteral("key"));
        // One pass over the pending events, so that queued work and replies already received also
        // count against the time limit.
        QCoreApplication::processEvents();
        QVERIFY2(clock.elapsed() < 10000, "posting waited for the bus");
        // Notify records even while hang is set, so a notice sent without waiting for the
        // capabilities would be counted here once delivered.
        if (server)
            QCOMPARE(server->notices.size(), 0);

        if (kind == QLatin1String("no server")) {
            // A server that turns up later gets the next notice, not the
            // ones posted while there was none. The call to the bus returns
            // once the bus has turned those earlier ones away.
            QVERIFY(!connection->interface()->isServiceRegistered(kNotifications).value());
            FakeNotificationServer late(bus->connect(), {});
            QVERIFY(late.start());
            manager.notifyNewGrant(QStringLiteral("Later"), QStringLiteral("Camera"), QStringLiteral("key"));
            // Exactly one notice, with the body "Later was granted Camera.", shows that the three
            // earlier ones were neither kept nor sent again.
            QTRY_COMPARE(late.notices.size(), 1);
            QCOMPARE(late.notices.constFirst().body, QStringLiteral("Later was granted Camera."));
        }
        // This connection was not made through PrivateBus, whose destructor drops only its own
        // names, so its name is released by hand.
        if (kind == QLatin1String("no bus"))
            QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }
};

// Provides a QCoreApplication, and with it the event loop that D-Bus and queued calls need,
// without requiring a display. The moc file is included because the Q_OBJECT classes are defined
// in this source file.
QTEST_GUILESS_MAIN(NotificationManagerTest)
#include "tst_notificationmanager.moc"
