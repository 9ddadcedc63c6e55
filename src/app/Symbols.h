#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// What QML asks of the symbol table: a glyph per symbol name and the font
// family that draws it.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(bool fontAvailable READ fontAvailable CONSTANT)

public:
    explicit Symbols(QObject *parent = nullptr);

    // Registers the icon font with the application once; returns its family,
    // or an empty text when the font is not installed.
    static QString loadFont();

    QString fontFamily() const { return m_family; }
    bool fontAvailable() const { return !m_family.isEmpty(); }
    Q_INVOKABLE QString glyph(const QString &symbol) const;
    Q_INVOKABLE static bool isDrawn(const QString &symbol);
    // The symbol name of a permission's service key.
    Q_INVOKABLE static QString permissionIconName(const QString &service);

private:
    QString m_family;
};

} // namespace qm
