#include "MainWindow.h"

#include "AppModel.h"
#include "NewGrantNotices.h"
#include "ShownScan.h"
#include "Scanning.h"
#include "KeyboardFocus.h"
#include "Symbols.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace qm::MainWindow {

void prepareApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Symbols::loadFont();
}

void load(QQmlApplicationEngine &engine, QQmlAbstractUrlInterceptor &interceptor, AppModel &model,
          const QString &title, AppIcons::DrawnIcons drawnIcons)
{
    AppIcons *icons = AppIcons::of(&engine);
    icons->setDrawnIcons(std::move(drawnIcons));
    icons->setPathCheck(model.scan()->pathCheck());
    engine.addUrlInterceptor(&interceptor);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QVariantMap properties{{QStringLiteral("appModel"), QVariant::fromValue(static_cast<QObject *>(&model))}};
    if (!title.isNull())
        properties.insert(QStringLiteral("title"), title);
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/window/Main.qml")));
    // Each scan looks at the disk again (the 15-second tick too), and so does
    // every app icon shown, whichever place shows it: an app deleted or put
    // back shows so everywhere, not only where a row of the lists changed.
    Scanning *scanning = model.scanning();
    QObject::connect(scanning, &Scanning::isScanningChanged, icons, [scanning, icons] {
        if (!scanning->isScanning())
            icons->recheckAll();
    });

    QPointer<QQuickWindow> window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window) {
        model.notices()->setActivateWindow([window] { bringToFront(window); });
        KeyboardFocus::followOneTabChain(window);
        KeyboardFocus::keepRingsThroughPopups(window);
        KeyboardFocus::keepFocusInView(window);
    }
    startFirstScanWhenDrawn(window, model);
}

void startFirstScanWhenDrawn(QQuickWindow *window, AppModel &model)
{
    if (!model.scanning()->awaitsFirstScan())
        return;
    // A window that will not draw soon must not hold the scan back.
    if (!window || !window->isVisible()) {
        model.scanning()->startFirstScan();
        return;
    }
    // Queued: the frame is finished and on screen before the scan is asked for.
    QPointer<AppModel> target(&model);
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(
        window, &QQuickWindow::frameSwapped, &model,
        [target, once] {
            QObject::disconnect(*once);
            if (target)
                target->scanning()->startFirstScan();
        },
        Qt::QueuedConnection);
}

void bringToFront(QWindow *window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized || window->visibility() == QWindow::Hidden)
        window->showNormal();
    window->raise();
    window->requestActivate();
}

} // namespace qm::MainWindow
