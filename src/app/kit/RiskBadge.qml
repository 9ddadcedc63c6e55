import QtQuick
import Quillmere

// The risk band of a grant, as its raw value; RiskBands names and tints it.
Badge {
    property string band: ""
    property bool isSelected: false

    objectName: "riskBadge"
    text: RiskBands.name(band)
    tint: Theme.tone(RiskBands.tone(band))
}
