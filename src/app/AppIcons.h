#pragma once

#include "DemoScreenshotData.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QQmlEngine;

namespace qm {

class AppIconImage;

// What the app icons of one QML engine share: the drawn icons that stand in
// for some paths (the demonstration apps in screenshot mode) and every icon
// alive, for recheckAll(). Owned by the engine; used on the GUI thread only.
class AppIcons : public QObject {
    Q_OBJECT
public:
    // The icon to draw for a path; none: the bundle's own icon, or a placeholder.
    using DrawnIcons = std::function<std::optional<DemoAppIconStyle>(const QString &path)>;

    explicit AppIcons(QObject *parent = nullptr);

    // The engine's icons, made (drawing none) when it has none yet.
    static AppIcons *of(QQmlEngine *engine);

    // The drawn icons every icon asks from its next recheck on; empty: none.
    void setDrawnIcons(DrawnIcons icons);
    std::optional<DemoAppIconStyle> drawnIcon(const QString &path) const;

    // Whether an app is at a path, as the model's lists and panes decide it;
    // empty: the disk is asked.
    using PathCheck = std::function<bool(const QString &path)>;
    void setPathCheck(PathCheck check);
    bool appExists(const QString &path) const;

    // Every icon shown asks the disk again, as after a scan has looked at
    // it: an app deleted or put back shows so in every place at once. Only
    // an icon whose answer changed draws again.
    void recheckAll();

    void add(AppIconImage *icon) { m_live.insert(icon); }
    void remove(AppIconImage *icon) { m_live.remove(icon); }

private:
    DrawnIcons m_drawn;
    PathCheck m_exists;
    QSet<AppIconImage *> m_live;
};

} // namespace qm
