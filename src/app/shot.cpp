// Draws the window of one section into a PNG without a display, for
// scripts/screenshot. Not part of the app: it loads the same window over the
// same model, picks the section as a click in the sidebar would, and grabs.
//   quillmere-shot <section> <out.png> [width]
// The section is a sidebar item's raw value (securityCheckup) or its title
// run together (appSecurity).
#include "AppModel.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "SidebarItem.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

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
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fputs("usage: quillmere-shot <section> <out.png> [width]\n", stderr);
        return 2;
    }
    const auto section = sectionNamed(args.at(1));
    if (!section) {
        std::fprintf(stderr, "quillmere-shot: no section named %s\n", qPrintable(args.at(1)));
        return 2;
    }
    qm::MainWindow::prepareApplication();

    qm::AppModel model;
    qm::LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    qm::MainWindow::load(engine, localOnly, model, QStringLiteral("Quillmere"));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;

    // A narrower window, to see how the panes give way.
    if (args.size() == 4) {
        bool ok = false;
        const int width = args.at(3).toInt(&ok);
        if (!ok || width <= 0) {
            std::fprintf(stderr, "quillmere-shot: not a width: %s\n", qPrintable(args.at(3)));
            return 2;
        }
        window->setMinimumWidth(std::min(width, window->minimumWidth()));
        window->setWidth(width);
    }
    model.setIsShowingOnboarding(false);
    model.setViewMode(*section);
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        status = window->grabWindow().save(args.at(2)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
