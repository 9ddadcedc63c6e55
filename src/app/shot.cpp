// Draws the window of one section into a PNG without a display, for
// scripts/screenshot. Not part of the app: it loads the same window over the
// same model, picks the section as a click in the sidebar would, clicks the
// named items in turn (an object name, * matching any text), and grabs.
//   quillmere-shot [--size=WxH] <section> <out.png> [item ...]
// The section is a sidebar item's raw value (securityCheckup) or its title
// run together (appSecurity); a sheet's name (welcome, coverage, cleanupHelp,
// advanced) draws that sheet open over Settings.
#include "AppIcons.h"
#include "AppModel.h"
#include "DemoScreenshotData.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "SidebarItem.h"
#include "TaskRunner.h"

#include <QGuiApplication>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

qm::InstalledExtension shotExtension(const QString &name, const QString &label, int order, const QString &identifier,
                                     bool enabled, const std::optional<QString> &app = std::nullopt,
                                     const std::optional<QString> &appID = std::nullopt)
{
    qm::InstalledExtension e;
    e.id = label + QLatin1Char('|') + identifier;
    e.extensionBundleID = identifier;
    e.displayName = name;
    e.typeLabel = label;
    e.typeOrder = order;
    e.parentAppPath = app ? std::optional<QString>(qm::DemoScreenshotData::demoPath(*app)) : std::nullopt;
    e.parentBundleID = appID;
    e.isEnabled = enabled;
    return e;
}

// The demonstration data has no extensions and screenshot mode never scans
// for them, so the picture of the Extensions section brings its own: the
// fictitious apps' extensions, two outside any app, one very long identifier.
QList<qm::InstalledExtension> shotExtensions()
{
    using namespace qm::DemoScreenshotData;
    const QString notes = QStringLiteral("Desk Notes"), vault = QStringLiteral("Backup Vault"),
                  clip = QStringLiteral("ClipTap Helper"), lens = QStringLiteral("ScreenLens Preview"),
                  macro = QStringLiteral("Macro Runner");
    return {
        shotExtension(macro, QStringLiteral("Actions"), 1, macroRunnerKey() + QStringLiteral(".RunMacro"), true, macro,
                      macroRunnerKey()),
        shotExtension(QStringLiteral("Meeting Camera Virtual Camera"), QStringLiteral("Camera Extensions"), 2,
                      meetingCameraKey() + QStringLiteral(".VirtualCamera"), false, std::nullopt, meetingCameraKey()),
        shotExtension(vault, QStringLiteral("File Providers"), 5, backupVaultKey() + QStringLiteral(".FileProvider"), true,
                      vault, backupVaultKey()),
        shotExtension(QStringLiteral("Convert to PDF"), QStringLiteral("Finder"), 7,
                      QStringLiteral("Convert to PDF.workflow"), true),
        shotExtension(notes, QStringLiteral("Quick Look"), 10, deskNotesKey() + QStringLiteral(".Preview"), true, notes,
                      deskNotesKey()),
        shotExtension(lens, QStringLiteral("Quick Look"), 10, screenLensKey() + QStringLiteral(".Thumbnails"), false, lens,
                      screenLensKey()),
        shotExtension(notes, QStringLiteral("Sharing"), 11, deskNotesKey() + QStringLiteral(".ShareToNotes"), true, notes,
                      deskNotesKey()),
        shotExtension(clip, QStringLiteral("Sharing"), 11,
                      clipTapKey() + QStringLiteral(".sharing.SendSelectionToAnotherDeviceOverTheLocalNetworkExtension"),
                      false, clip, clipTapKey()),
        shotExtension(vault, QStringLiteral("Sharing"), 11, backupVaultKey() + QStringLiteral(".ShareToVault"), true, vault,
                      backupVaultKey()),
        shotExtension(notes, QStringLiteral("Spotlight"), 12, deskNotesKey() + QStringLiteral(".Importer"), true, notes,
                      deskNotesKey()),
    };
}

QQuickItem *findVisible(QQuickItem *item, const QRegularExpression &name)
{
    if (!item->isVisible())
        return nullptr;
    if (name.match(item->objectName()).hasMatch())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// Clicks the middle of the first visible item with a matching name.
bool clickItem(QQuickWindow *window, const QString &pattern)
{
    // Not wildcardToRegularExpression: its * stops at a "/", and grant ids hold paths.
    QString text = QRegularExpression::escape(pattern);
    text.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    const QRegularExpression name(QRegularExpression::anchoredPattern(text));
    QQuickItem *item = findVisible(window->contentItem(), name);
    if (!item) {
        std::fprintf(stderr, "quillmere-shot: no visible item named %s\n", qPrintable(pattern));
        return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

std::optional<qm::SidebarItem> sectionNamed(const QString &name)
{
    if (const auto item = qm::Sidebar::fromRawValue(name))
        return item;
    for (const qm::SidebarItem item : qm::Sidebar::allCases()) {
        QString joined = qm::Sidebar::title(item).remove(QLatin1Char(' '));
        if (!joined.isEmpty())
            joined[0] = joined.at(0).toLower();
        if (joined == name)
            return item;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    QSize size;
    if (args.size() > 1 && args.at(1).startsWith(QLatin1String("--size="))) {
        const QStringList parts = args.takeAt(1).mid(7).split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
        if (size.isEmpty()) {
            std::fputs("quillmere-shot: --size takes WIDTHxHEIGHT, such as 1040x640\n", stderr);
            return 2;
        }
    }
    if (args.size() < 3) {
        std::fputs("usage: quillmere-shot [--size=WxH] <section or sheet> <out.png> [item ...]\n", stderr);
        return 2;
    }
    // The sheets, by the names the window gives their flags.
    const QHash<QString, void (qm::Selection::*)(bool)> sheets{
        {QStringLiteral("welcome"), &qm::Selection::setIsShowingOnboarding},
        {QStringLiteral("coverage"), &qm::Selection::setIsShowingCoverage},
        {QStringLiteral("cleanupHelp"), &qm::Selection::setIsShowingCleanupHelp},
        {QStringLiteral("advanced"), &qm::Selection::setIsShowingAdvanced},
    };
    const auto sheet = sheets.constFind(args.at(1));
    const auto section = sheet != sheets.cend() ? qm::SidebarItem::settings : sectionNamed(args.at(1));
    if (!section) {
        std::fprintf(stderr, "quillmere-shot: no section named %s\n", qPrintable(args.at(1)));
        return 2;
    }
    qm::MainWindow::prepareApplication();

    // The model starts showing the demonstration data; the window draws its
    // apps' icons. A scanned home shows the extensions its own scan finds.
    qm::AppModelServices services = qm::AppModelServices::standard();
    qm::AppIcons::DrawnIcons drawnIcons;
    const bool shotExtensionsShown = *section == qm::SidebarItem::extensions && services.config.demoScreenshotData;
    if (services.config.demoScreenshotData) {
        qm::DemoScreenshotData::useIn(services);
        drawnIcons = &qm::DemoScreenshotData::iconStyle;
        if (shotExtensionsShown) {
            services.extensionRunner = std::make_shared<qm::ThreadPoolTaskRunner>(1);
            services.extensionScan = &shotExtensions;
        }
    }
    qm::AppModel model(services);
    qm::LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    qm::MainWindow::load(engine, localOnly, model, QStringLiteral("Quillmere"), std::move(drawnIcons));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;

    if (size.isValid())
        window->resize(size);
    model.selection()->setIsShowingOnboarding(false);
    // Screenshot mode runs no scan for the extensions to follow: the one scan
    // of the picture's own is started here.
    if (shotExtensionsShown) {
        model.extensions()->startScan(int(qm::TaskRunner::Priority::userInitiated));
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
    }
    model.selection()->setViewMode(*section);
    if (sheet != sheets.cend())
        (model.selection()->**sheet)(true);
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        for (const QString &item : args.mid(3)) {
            if (!clickItem(window, item)) {
                app.quit();
                return;
            }
            QTest::qWait(300);
        }
        status = window->grabWindow().save(args.at(2)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
