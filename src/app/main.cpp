#include "AppIcons.h"
#include "AppModel.h"
#include "DemoScreenshotData.h"
#include "JournalStore.h"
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
    // Everything typed reaches the journal before the process ends; a lock
    // another program holds past two waits leaves the rest unsaved.
    model.journal()->finishSaving(2 * qm::JournalStore::lockWaitMs + qm::Journal::lockRetryMs);
    // A scan or tool still running is left, not waited for: every other
    // file is written on this thread as it changes, so nothing is lost.
    if (!services.isIdle()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
