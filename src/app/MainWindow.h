#pragma once

#include <QString>

class QQmlApplicationEngine;
class QQmlAbstractUrlInterceptor;

namespace qm {

class AppModel;

namespace MainWindow {

// Settings every process that shows the window shares: names, style, symbol font.
void prepareApplication();

// Loads the window over the model: only local URLs, our QML module, the model
// as the root's property. An empty title keeps the window's own.
void load(QQmlApplicationEngine &engine, QQmlAbstractUrlInterceptor &interceptor, AppModel &model,
          const QString &title = QString());

} // namespace MainWindow

} // namespace qm
