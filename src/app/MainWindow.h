#pragma once

#include <QString>

class QQmlApplicationEngine;
class QQmlAbstractUrlInterceptor;
class QWindow;

namespace qm {

class AppModel;

namespace MainWindow {

// Settings every process that shows the window shares: names, style, symbol font.
void prepareApplication();

// Loads the window over the model: only local URLs, our QML module, the model
// as the root's property; a click on a notice then brings it to the front.
// An empty title keeps the window's own.
void load(QQmlApplicationEngine &engine, QQmlAbstractUrlInterceptor &interceptor, AppModel &model,
          const QString &title = QString());

// Shows the window (restoring it when minimised), raises and activates it.
void bringToFront(QWindow *window);

} // namespace MainWindow

} // namespace qm
