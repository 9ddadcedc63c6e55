/*
 * Picks the wording that fits a count.
 */
#include "CountText.h"

namespace qm::CountText {

QString of(qsizetype count, const QString &singular, const QString &plural)
{
    // The const reference keeps a joined plural alive until the return below.
    const QString &noun = count == 1 ? singular : plural.isEmpty() ? singular + QLatin1Char('s') : plural;
    return QString::number(count) + QLatin1Char(' ') + noun;
}

QString agreeing(qsizetype count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

} // namespace qm::CountText
