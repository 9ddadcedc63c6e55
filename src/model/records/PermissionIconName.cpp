/*
 * Maps a macOS privacy service key to the name of the symbol that stands for it, through one fixed
 * table with a general symbol for keys the table lacks.
 */
#include "PermissionIconName.h"

#include <QHash>

namespace qm {

// The key must match a table entry exactly, case and prefix included. The lookup goes one way
// only: several services share a symbol, as the address book and both contacts keys share
// "person.crop.circle", so a symbol doesn't tell which service it came from.
QString permissionIconName(const QString &service)
{
    // Built once, on the first call, and only read after that; C++ makes this initialization safe
    // when several threads call at once. Each service should be listed once, since a hash keeps
    // one value per key.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("kTCCServiceCamera"), QStringLiteral("camera")},
        {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("mic")},
        {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("rectangle.on.rectangle")},
        {QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("accessibility")},
        {QStringLiteral("kTCCServiceListenEvent"), QStringLiteral("keyboard")},
        {QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("gearshape.2")},
        {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("externaldrive")},
        {QStringLiteral("kTCCServiceSystemPolicyDocumentsFolder"), QStringLiteral("folder")},
        {QStringLiteral("kTCCServiceSystemPolicyDesktopFolder"), QStringLiteral("menubar.dock.rectangle")},
        {QStringLiteral("kTCCServiceSystemPolicyDownloadsFolder"), QStringLiteral("arrow.down.circle")},
        {QStringLiteral("kTCCServiceSystemPolicyNetworkVolumes"), QStringLiteral("network")},
        {QStringLiteral("kTCCServiceSystemPolicyRemovableVolumes"), QStringLiteral("externaldrive.badge.plus")},
        {QStringLiteral("kTCCServicePhotos"), QStringLiteral("photo")},
        {QStringLiteral("kTCCServiceAddressBook"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("kTCCServiceCalendar"), QStringLiteral("calendar")},
        {QStringLiteral("kTCCServiceReminders"), QStringLiteral("checklist")},
        {QStringLiteral("kTCCServiceLocation"), QStringLiteral("location")},
        {QStringLiteral("kTCCServiceSystemPolicyAppData"), QStringLiteral("shippingbox")},
        {QStringLiteral("kTCCServiceSystemPolicyAppBundles"), QStringLiteral("app.badge")},
        {QStringLiteral("kTCCServiceAudioCapture"), QStringLiteral("speaker.wave.2")},
        {QStringLiteral("kTCCServiceRemoteDesktop"), QStringLiteral("display")},
        {QStringLiteral("kTCCServicePasteboard"), QStringLiteral("doc.on.clipboard")},
        {QStringLiteral("kTCCServiceContactsFull"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("kTCCServiceContactsLimited"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("kTCCServiceFinancialData"), QStringLiteral("creditcard")},
        {QStringLiteral("kTCCServiceSiri"), QStringLiteral("waveform")},
        {QStringLiteral("kTCCServiceFileProviderDomain"), QStringLiteral("folder.badge.gearshape")},
        {QStringLiteral("kTCCServiceFileProviderPresence"), QStringLiteral("folder.badge.gearshape")},
        {QStringLiteral("kTCCServiceSystemPolicyDeveloperFiles"), QStringLiteral("hammer")},
        {QStringLiteral("kTCCServiceVirtualMachineNetworking"), QStringLiteral("network")},
        {QStringLiteral("kTCCServicePhotosAdd"), QStringLiteral("photo.badge.plus")},
    };
    // A service not in the table, such as one a newer macOS adds, still gets an icon: the lock
    // shield is returned instead of an empty name. value() also leaves the table unchanged, where
    // operator[] on a non-const hash would insert the unknown key.
    return symbols.value(service, QStringLiteral("lock.shield"));
}

} // namespace qm
