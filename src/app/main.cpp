#include "AppModel.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    qm::MainWindow::prepareApplication();
    // Closing the one window ends the process.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    qm::AppModel model;

    qm::LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    qm::MainWindow::load(engine, localOnly, model, qm::windowTitle());
    return app.exec();
}
