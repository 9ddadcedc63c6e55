/*
 * Turns a permission's service key into the name tccutil takes, for a fixed set of services.
 * ConfirmedActions reads an empty result as a permission that can't be reset automatically.
 */
#include "PermissionReset.h"

#include <QSet>

namespace qm {

std::optional<QString> tccutilServiceName(const QString &serviceKey)
{
    static const QSet<QString> resettable{
        QStringLiteral("kTCCServiceAccessibility"),
        QStringLiteral("kTCCServiceScreenCapture"),
        QStringLiteral("kTCCServiceSystemPolicyAllFiles"),
        QStringLiteral("kTCCServiceListenEvent"),
        QStringLiteral("kTCCServiceAppleEvents"),
        QStringLiteral("kTCCServiceCamera"),
        QStringLiteral("kTCCServiceMicrophone"),
        QStringLiteral("kTCCServiceSystemPolicyDocumentsFolder"),
        QStringLiteral("kTCCServiceSystemPolicyDesktopFolder"),
        QStringLiteral("kTCCServiceSystemPolicyDownloadsFolder"),
        QStringLiteral("kTCCServiceSystemPolicyNetworkVolumes"),
        QStringLiteral("kTCCServiceSystemPolicyRemovableVolumes"),
        QStringLiteral("kTCCServicePhotos"),
        QStringLiteral("kTCCServiceAddressBook"),
        QStringLiteral("kTCCServiceCalendar"),
        QStringLiteral("kTCCServiceReminders"),
    };
    // The match is exact and by case, so an unlisted key gives no name even when it has the usual
    // prefix.
    if (!resettable.contains(serviceKey))
        return std::nullopt;
    // Drops the 11 characters of the prefix: "kTCCServiceCamera" becomes "Camera".
    return serviceKey.mid(int(QStringLiteral("kTCCService").size()));
}

} // namespace qm
