#include "AppModel.h"
#include "LocalUrlInterceptor.h"
#include "Symbols.h"
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    // Closing the one window ends the process.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    qm::Symbols::loadFont();

    qm::AppModel model;

    qm::LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    engine.addUrlInterceptor(&localOnly);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({
        {QStringLiteral("appModel"), QVariant::fromValue(static_cast<QObject *>(&model))},
        {QStringLiteral("title"), qm::windowTitle()},
    });
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/window/Main.qml")));
    return app.exec();
}
