import QtQuick
import Quillmere

// The risk band of a grant (a Risk.RiskBand); RiskBands names and tints it.
Badge {
    property int band: Risk.RiskBand.unknown
    property bool isSelected: false

    objectName: "riskBadge"
    text: RiskBands.name(band)
    tint: Theme.tone(RiskBands.tone(band))
}
