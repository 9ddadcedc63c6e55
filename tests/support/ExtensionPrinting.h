/*
 * Gives test programs a readable one-line text for an extension row, and registers the row type
 * with Qt's meta-type system.
 */
#pragma once

#include "InstalledExtension.h"

#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(qm::InstalledExtension)

namespace qm {

// Lets QCOMPARE print an extension row whole when two differ.
inline char *toString(const InstalledExtension &e)
{
    // The first arg call fills %1 to %4, the next %5, the last %6 to %9.
    return QTest::toString(
        QStringLiteral("{%1 | %2 | %3 | %4 %5 | app %6 | parent %7 | %8 | %9}")
            .arg(e.id, e.extensionBundleID, e.displayName, e.typeLabel)
            .arg(e.typeOrder)
            .arg(e.parentAppPath.value_or(QStringLiteral("-")), e.parentBundleID.value_or(QStringLiteral("-")),
                 e.isEnabled ? QStringLiteral("on") : QStringLiteral("off"), e.appexPath));
}

} // namespace qm
