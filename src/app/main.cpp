#include "AppIcons.h"
#include "AppModel.h"
#include "DemoScreenshotData.h"
#include "StoreSaver.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <cstdlib>
#include <utility>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    qm::MainWindow::prepareApplication();
    // Closing the one window ends the process.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // Screenshot mode: everything that differs from a scan of this Mac is
    // chosen here. The model starts showing the demonstration data; the
    // window draws its apps' icons.
    qm::AppModelServices services = qm::AppModelServices::standard();
    qm::AppIcons::DrawnIcons drawnIcons;
    if (services.config.demoScreenshotData) {
        qm::DemoScreenshotData::useIn(services);
        drawnIcons = &qm::DemoScreenshotData::iconStyle;
    }
    qm::AppModel model(services);

    qm::LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    qm::MainWindow::load(engine, localOnly, model, qm::windowTitle(), std::move(drawnIcons));
    const int status = app.exec();
    // Every store's changes reach their files before the process ends: the
    // journal, the settings and the baseline, under one deadline. A lock
    // another program holds past it leaves the rest unsaved, which is said.
    if (!model.finishSaving(qm::SaveRetry::quitWaitMs))
        std::fprintf(stderr, "Quillmere: some changes could not be saved before quitting.\n");
    // A scan or tool still running is left, not waited for: no store is
    // saving any more, so ending at once loses nothing.
    if (!services.isIdle()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
