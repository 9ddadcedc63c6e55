#include "MainWindow.h"

#include "AppModel.h"
#include "Symbols.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

namespace qm::MainWindow {

void prepareApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Symbols::loadFont();
}

void load(QQmlApplicationEngine &engine, QQmlAbstractUrlInterceptor &interceptor, AppModel &model,
          const QString &title)
{
    engine.addUrlInterceptor(&interceptor);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QVariantMap properties{{QStringLiteral("appModel"), QVariant::fromValue(static_cast<QObject *>(&model))}};
    if (!title.isNull())
        properties.insert(QStringLiteral("title"), title);
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/window/Main.qml")));
}

} // namespace qm::MainWindow
