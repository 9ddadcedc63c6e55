#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The names and tones of the risk bands, for the views that are handed a
// band's raw value: named once, in the catalogue.
class RiskBands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "High", "Medium", "Low"; "Unknown" for any other value.
    Q_INVOKABLE static QString name(const QString &band);
    // The badge's tone (a theme colour's name): high red, medium orange, low
    // gray, any other purple.
    Q_INVOKABLE static QString tone(const QString &band);
};

} // namespace qm
