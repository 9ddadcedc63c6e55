// Draws the window of one section into a PNG without a display, for
// scripts/screenshot. Not part of the app: it loads the same window over the
// same model, picks the section as a click in the sidebar would, and grabs.
// A sheet's name instead of a section draws that sheet over Settings.
//   quillmere-shot <section or sheet> <out.png>
#include "AppModel.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"

#include <QGuiApplication>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: quillmere-shot <section | welcome | coverage | cleanupHelp | advanced> <out.png>\n", stderr);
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

    // The sheets, by the names the window gives their flags.
    const QHash<QString, void (qm::AppModel::*)(bool)> sheets{
        {QStringLiteral("welcome"), &qm::AppModel::setIsShowingOnboarding},
        {QStringLiteral("coverage"), &qm::AppModel::setIsShowingCoverage},
        {QStringLiteral("cleanupHelp"), &qm::AppModel::setIsShowingCleanupHelp},
        {QStringLiteral("advanced"), &qm::AppModel::setIsShowingAdvanced},
    };
    model.setIsShowingOnboarding(false);
    if (const auto sheet = sheets.constFind(args.at(1)); sheet != sheets.cend()) {
        model.setViewMode(qm::SidebarItem::settings);
        (model.**sheet)(true);
    } else {
        model.setProperty("viewMode", args.at(1));
    }
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        status = window->grabWindow().save(args.at(2)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
