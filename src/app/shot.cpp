// Draws the window of one section into a PNG without a display, for
// scripts/screenshot. Not part of the app: it loads the same window over the
// same model, picks the section as a click in the sidebar would, and grabs.
//   quillmere-shot <section> <out.png>
#include "AppModel.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"

#include <QGuiApplication>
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
        std::fputs("usage: quillmere-shot <section> <out.png>\n", stderr);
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

    model.setIsShowingOnboarding(false);
    model.setProperty("viewMode", args.at(1));
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        status = window->grabWindow().save(args.at(2)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
