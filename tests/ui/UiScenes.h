#pragma once

// Small scenes and item lookups that several window tests share: the apps and
// grants they set up, a section shown at a size, and where an item lies.

#include "BundleBuilder.h"
#include "UiHarness.h"

#include <QQuickItem>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace qm::test {

inline const QString camera = QStringLiteral("kTCCServiceCamera");
inline const QString screen = QStringLiteral("kTCCServiceScreenCapture");
inline const QString microphone = QStringLiteral("kTCCServiceMicrophone");

// An app bundle on disk in the home's Applications folder, identified as
// com.example.<name>; its path.
inline QString presentApp(const TestHome &home, const QString &name)
{
    return makeBundle(home.filePath(QStringLiteral("Applications")), name, QStringLiteral("com.example.") + name);
}

// Three high-risk grants, listed in this order (same risk: by app name).
inline QList<Grant> threeGrants(const TestHome &home)
{
    QList<Grant> grants;
    for (const char *name : {"Alpha", "Bravo", "Charlie"}) {
        const QString app = QString::fromLatin1(name);
        grants.append(TestGrant(screen, QStringLiteral("com.example.") + app).at(presentApp(home, app)).withRank(90));
    }
    return grants;
}

// The window at `size`, showing `section` (a sidebar item's raw value).
inline std::unique_ptr<Ui> showSection(AppModel &model, const QString &section, QSize size = QSize(1280, 820))
{
    auto ui = std::make_unique<Ui>(model);
    if (!ui->isLoaded())
        return ui;
    ui->window()->resize(size);
    model.selection()->setProperty("viewMode", section);
    ui->settle();
    return ui;
}

inline bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

inline void typeText(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

inline QQuickItem *focused(const Ui &ui)
{
    return ui.window()->activeFocusItem();
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The visible items under `root` whose right edge passes `right`.
inline QStringList pastTheEdge(QQuickItem *root, qreal right)
{
    QStringList found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() == 0)
            return;
        if (item->width() > 0 && item->height() > 0 && sceneRect(item).right() > right + 0.5)
            found << QStringLiteral("%1 (%2) ends at %3")
                         .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                         .arg(sceneRect(item).right());
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

} // namespace qm::test
