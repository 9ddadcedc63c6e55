#pragma once

#include "RiskBand.h"
#include "Tone.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The names and tones of the risk bands, for the views that are handed a
// band: named once, in the catalogue.
class RiskBands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "High", "Medium", "Low", "Unknown".
    Q_INVOKABLE static QString name(qm::Risk::RiskBand band);
    // The badge's tone: high red, medium orange, low gray, unknown purple.
    Q_INVOKABLE static qm::Tones::Tone tone(qm::Risk::RiskBand band);
};

} // namespace qm
