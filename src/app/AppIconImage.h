#pragma once

#include "AppIcons.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Draws the cached icon of the bundle at `path`, fitted into the item and
// centred. Whether anything exists at the path is asked again whenever the
// path is set and whenever its engine's icons are rechecked; the icon itself is looked up
// only for a path that exists. `hasIcon` is false when there is nothing to
// draw, and the QML side then shows its placeholder.
class AppIconImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY hasIconChanged)
    // A path the drawn icons know (the fictitious apps of the demonstration
    // data, whose bundles do not exist) gets its symbol and colour name;
    // every other path empty texts.
    Q_PROPERTY(QString demoSymbol READ demoSymbol NOTIFY hasIconChanged)
    Q_PROPERTY(QString demoColor READ demoColor NOTIFY hasIconChanged)

public:
    explicit AppIconImage(QQuickItem *parent = nullptr);
    ~AppIconImage() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool hasIcon() const { return !m_image.isNull(); }
    QString demoSymbol() const { return m_demoSymbol; }
    QString demoColor() const { return m_demoColor; }

    // Looks at the path again (see AppIcons::recheckAll).
    void recheck();

    void classBegin() override;
    void paint(QPainter *painter) override;

signals:
    void pathChanged();
    void hasIconChanged();

private:
    // Joins the icons of the engine that made this one, once it has one.
    void join();

    QPointer<AppIcons> m_icons;
    QString m_path;
    QImage m_image;
    QString m_demoSymbol;
    QString m_demoColor;
};

} // namespace qm
