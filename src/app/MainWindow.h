#pragma once

#include "AppIcons.h"

#include <QString>

class QQmlApplicationEngine;
class QQmlAbstractUrlInterceptor;
class QQuickWindow;
class QWindow;

namespace qm {

class AppModel;

namespace MainWindow {

// Settings every process that shows the window shares: names, style, symbol font.
void prepareApplication();

// Loads the window over the model: only local URLs, our QML module, the model
// as the root's property; a click on a notice then brings it to the front.
// An empty title keeps the window's own. The app icons draw `drawnIcons`
// where they give one (screenshot mode's demonstration apps).
void load(QQmlApplicationEngine &engine, QQmlAbstractUrlInterceptor &interceptor, AppModel &model,
          const QString &title = QString(), AppIcons::DrawnIcons drawnIcons = {});

// Starts the model's first scan, when it waits for one, once the window has
// drawn its first frame (the progress state): at once when it is not shown.
void startFirstScanWhenDrawn(QQuickWindow *window, AppModel &model);


// Shows the window (restoring it when minimised), raises and activates it.
void bringToFront(QWindow *window);

} // namespace MainWindow

} // namespace qm
