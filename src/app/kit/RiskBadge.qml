import QtQuick
import Quillmere

// The risk band of a grant: "high", "medium", "low" or "unknown".
Badge {
    property string band: "unknown"
    property bool isSelected: false

    objectName: "riskBadge"
    text: RiskBands.name(band)
    tint: band === "high" ? Theme.red : band === "medium" ? Theme.orange : band === "low" ? Theme.gray : Theme.purple
}
