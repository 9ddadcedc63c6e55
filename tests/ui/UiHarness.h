#pragma once

// Loads the real window over a real model built on fixture services, on the
// offscreen platform, and turns every QML warning into a test failure.

#include "AppIcons.h"
#include "AppModel.h"
#include "DemoScreenshotData.h"
#include "FakeNotificationService.h"
#include "FakePasteboard.h"
#include "FakePlatform.h"
#include "FakeWorkspace.h"
#include "JournalStore.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "ManualTaskRunner.h"
#include "ModelFixture.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QDeadlineTimer>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace qm::test {

inline const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");
inline const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");

// Every warning a test run prints; checked empty after each test.
class WarningLog {
public:
    static WarningLog &instance()
    {
        static WarningLog log;
        return log;
    }

    void install()
    {
        s_previous = qInstallMessageHandler(&WarningLog::handle);
    }

    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_warnings, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The platform's own notes (start-up, no window stacking offscreen) are not ours to fix.
        const bool harmless = message.contains(QLatin1String("XDG_RUNTIME_DIR"))
            || message == QLatin1String("This plugin does not support raise()");
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !harmless) {
            QMutexLocker lock(&instance().m_mutex);
            instance().m_warnings.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    QMutex m_mutex;
    QStringList m_warnings;
};

// The shared model fixture with the window's own save panel; a scan's work
// (app scans, checks) finishes with it, and a started window shows no onboarding.
struct ModelFixture : BaseModelFixture {
    std::shared_ptr<DialogSavePanel> savePanel = std::make_shared<DialogSavePanel>();
    // As the app: the first scan waits for the window's first frame.
    bool firstScanWhenShown = false;

    explicit ModelFixture(AppConfigValues edition = {}) : BaseModelFixture(edition)
    {
        finishScanRunsWork = true;
    }

    AppModelServices services() override
    {
        AppModelServices services = BaseModelFixture::services();
        services.actions.savePanel = savePanel;
        services.scan.firstScanWhenShown = firstScanWhenShown;
        return services;
    }

    // Starts the model and applies one scan with these grants and issues.
    AppModel &startScanned(const QList<Grant> &grants = {}, const QList<ScanIssue> &issues = {})
    {
        BaseModelFixture::startScanned(grants, issues);
        model->selection()->setIsShowingOnboarding(false);
        return *model;
    }
};

// The loaded window; its app icons draw `drawnIcons` (as main() gives the
// demonstration apps' icons in screenshot mode).
class Ui {
public:
    explicit Ui(AppModel &model, AppIcons::DrawnIcons drawnIcons = {})
    {
        MainWindow::load(m_engine, m_localOnly, model, QString(), std::move(drawnIcons));
        if (!m_engine.rootObjects().isEmpty())
            m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    }

    QQuickWindow *window() const { return m_window; }
    // Frees whatever the JavaScript heap holds no reference to.
    void collectGarbage() { m_engine.collectGarbage(); }
    bool isLoaded() const { return m_window != nullptr && QTest::qWaitForWindowExposed(m_window); }

    // Once something is being incubated (events are handled until then),
    // makes it in the smallest steps the incubation controller takes,
    // calling `afterEach` after each: what a frame drawn between two steps
    // would show, as a loaded machine draws them.
    void incubateInSteps(const std::function<void()> &afterEach) const
    {
        QQmlIncubationController *incubation = m_engine.incubationController();
        QVERIFY(incubation);
        QDeadlineTimer deadline(std::chrono::seconds(30));
        while (incubation->incubatingObjectCount() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(incubation->incubatingObjectCount() > 0);
        while (incubation->incubatingObjectCount() > 0) {
            incubation->incubateFor(0);
            afterEach();
        }
    }

    // Lets bindings, loaders and queued calls settle, finishes what is
    // being incubated (made over several frames, as a window would), and
    // waits for the layouts to take what that changed, as the next frame
    // would before the user could press another key.
    void settle() const
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (QQmlIncubationController *incubation = m_engine.incubationController()) {
            while (incubation->incubatingObjectCount() > 0) {
                incubation->incubateFor(50);
                QCoreApplication::processEvents();
            }
        }
        if (m_window) {
            m_window->contentItem()->polish();
            // A layout that never settles is a fault of its own; the warning fails the test.
            if (!QQuickTest::qWaitForPolish(m_window))
                qWarning("The window's layout did not settle");
        }
        QCoreApplication::processEvents();
    }

    // Draws a frame, in which the lists lay out their latest changes (a list
    // takes inserted and removed rows at its next frame, not at once) and the
    // layouts their sizes, then lets what they let go be deleted.
    void frame() const
    {
        if (m_window)
            m_window->grabWindow();
        settle();
    }

    QList<QQuickItem *> items(const std::function<bool(QQuickItem *)> &match) const
    {
        QList<QQuickItem *> found;
        if (m_window)
            collect(m_window->contentItem(), match, found);
        return found;
    }

    // The visible item showing exactly this text (a label's text or a button's label).
    QQuickItem *visibleText(const QString &text) const
    {
        const auto found = items([&text](QQuickItem *item) {
            if (!item->isVisible())
                return false;
            const QVariant label = item->property("label");
            if (label.isValid() && label.toString() == text)
                return true;
            const QVariant value = item->property("text");
            return !label.isValid() && value.isValid() && value.toString() == text
                && item->inherits("QQuickText");
        });
        return found.isEmpty() ? nullptr : found.first();
    }

    QQuickItem *named(const QString &objectName, bool visibleOnly = true) const
    {
        const auto found = items([&](QQuickItem *item) {
            return item->objectName() == objectName && (!visibleOnly || item->isVisible());
        });
        return found.isEmpty() ? nullptr : found.first();
    }

    // A popup (dialog, alert, sheet) by object name, open or not.
    QObject *popup(const QString &objectName) const
    {
        return m_window ? m_window->findChild<QObject *>(objectName) : nullptr;
    }

    // The items that take keyboard focus as Tab is pressed, in order, once
    // round the window (or until `limit` presses).
    QList<QQuickItem *> tabCycle(int limit = 200) const
    {
        QList<QQuickItem *> seen;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QQuickItem *focused = m_window->activeFocusItem();
            if (!focused || seen.contains(focused))
                break;
            seen.append(focused);
        }
        settle();
        return seen;
    }

    // Clicks where the item is drawn: a frame first lays out the last
    // change, as the user sees it, and another lays out what the click did.
    // Without them the layouts run only when the window's update comes due,
    // early on a slow build and late on a fast one.
    void click(QQuickItem *item) const
    {
        QVERIFY(item);
        const QPointer<QQuickItem> alive(item);
        frame();
        QVERIFY2(alive, "the item went with the frame before the click");
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
        frame();
    }

    void key(Qt::Key key) const
    {
        QTest::keyClick(m_window, key);
        settle();
    }

private:
    static void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> &found)
    {
        if (match(item))
            found.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child, match, found);
    }

    LocalUrlInterceptor m_localOnly;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

// The window showing one section, made on first use.
inline Ui &showSection(AppModel &model, std::unique_ptr<Ui> &ui, const QString &section)
{
    if (!ui) {
        ui = std::make_unique<Ui>(model);
        if (!QTest::qWaitForWindowExposed(ui->window()))
            qWarning("the window did not show");
    }
    model.selection()->setProperty("viewMode", section);
    ui->settle();
    return *ui;
}

// The text of the visible item with this object name, or an empty text.
inline QString textOf(const Ui &ui, const QString &objectName)
{
    QQuickItem *item = ui.named(objectName);
    return item ? item->property("text").toString() : QString();
}

// The first visible item below `root` with this object name, or null.
inline QQuickItem *visibleChild(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName && child->isVisible())
            return child;
        if (QQuickItem *found = visibleChild(child, objectName))
            return found;
    }
    return nullptr;
}

// The items an open menu shows, in order.
inline QList<QQuickItem *> menuItems(QObject *menu)
{
    QList<QQuickItem *> items;
    const int count = menu ? menu->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *line = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, line), Q_ARG(int, i));
        items << line;
    }
    return items;
}

// The entries of an EntryMenu as they are shown ("-" for a divider).
inline QStringList menuTitles(QObject *menu)
{
    QStringList titles;
    for (QQuickItem *line : menuItems(menu)) {
        const QVariant title = line ? line->property("title") : QVariant();
        titles << (title.isValid() ? title.toString() : QStringLiteral("-"));
    }
    return titles;
}

// Chooses the enabled entry with this title, as a click on it would; false
// when the menu shows no such entry.
inline bool triggerMenuEntry(QObject *menu, const QString &title)
{
    for (QQuickItem *line : menuItems(menu)) {
        if (line && line->property("title").toString() == title && line->isEnabled())
            return QMetaObject::invokeMethod(line, "triggered");
    }
    return false;
}

// A window (id `win`) holding views made from inline QML, given initial
// properties (such as the model) that its root declares as required;
// `pragmas` go before the imports, as QML wants them.
class SnippetHost {
public:
    explicit SnippetHost(const QByteArray &body, const QVariantMap &properties = {}, const QByteArray &pragmas = {})
    {
        m_engine.addUrlInterceptor(&m_localOnly);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData(pragmas + "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Quillmere\n"
                              "ApplicationWindow { id: win; width: 640; height: 480; visible: true\n"
                              + body + "\n}",
                          QUrl(QStringLiteral("qrc:/snippet-host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
        if (!m_window)
            qWarning() << component.errorString();
    }

    QQuickWindow *window() const { return m_window.get(); }
    bool isShown() const { return m_window && QTest::qWaitForWindowExposed(m_window.get()); }
    // The first item of the visual tree with this object name (also one a
    // repeater or a list made).
    QQuickItem *find(const QString &name) const { return m_window ? itemNamed(m_window->contentItem(), name) : nullptr; }
    // Any object with this name, such as a popup, which is no visual child.
    QObject *object(const QString &name) const { return m_window ? m_window->findChild<QObject *>(name) : nullptr; }
    QVariant property(const char *name) const { return m_window->property(name); }
    // What the app icons of this window share.
    AppIcons *icons() { return AppIcons::of(&m_engine); }

    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }

    void settle() const
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void key(Qt::Key key) const
    {
        QTest::keyClick(m_window.get(), key);
        QCoreApplication::processEvents();
    }

    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton, QPointF at = {-1, -1}) const
    {
        QVERIFY(item);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(m_window.get(), button, {}, item->mapToScene(at).toPoint());
        settle();
    }

private:
    LocalUrlInterceptor m_localOnly;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// Whether the popup (dialog, alert, sheet, popover) with this name is open.
inline bool popupOpen(const Ui &ui, const QString &name)
{
    const QObject *popup = ui.popup(name);
    return popup && popup->property("opened").toBool();
}

// The visible items with this object name, top to bottom.
inline QList<QQuickItem *> visibleNamed(const Ui &ui, const QString &name)
{
    QList<QQuickItem *> found = ui.items([&name](QQuickItem *item) {
        return item->objectName() == name && item->isVisible();
    });
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// What assistive technology is told the item is called.
inline QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// Set up once per test executable: the style the app uses, and the warning log.
inline void initUiTests()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    WarningLog::instance().install();
}

} // namespace qm::test

// Fails the current test when anything printed a warning.
#define QM_VERIFY_NO_WARNINGS()                                                                                     \
    do {                                                                                                            \
        const QStringList warnings = qm::test::WarningLog::instance().take();                                       \
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));                                 \
    } while (false)
