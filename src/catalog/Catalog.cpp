/*
 * Holds the fixed table of macOS permission services and answers lookups by service key. The table
 * is copied once into a hash, so a lookup needs no scan; quillmereServiceInfo reads that hash and,
 * for a key it lacks, makes up a row whose title humanizedServiceName derives from the key itself.
 * Callers therefore get a filled row for any key. The set of services with a settings pane is a
 * second table kept by hand, so a new service may need an entry in both. The shared tables are
 * built on first use and are not changed afterwards.
 */
#include "Catalog.h"

namespace qm {

// Each row is filled by position: key, title, risk rank, explanation, reset flag. A row that stops
// after the explanation takes the flag's default of false, so Location is not marked resettable
// while Camera is. Under riskBandFor, 80 and 45 are the lower edges of high and medium: Automation
// at 80 is just high, Photos at 45 just medium. The rows are not sorted by rank throughout
// (Location at 55 comes before Synthesize Input at 88), so code that needs rank order must sort.
const QList<ServiceInfo> &quillmereKnownServices()
{
    // Function-local statics: built once, thread-safe, on first use.
    static const QList<ServiceInfo> rows = {
        {QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("Accessibility"), 100, QStringLiteral("Can observe and control parts of your Mac UI."), true},
        {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("Screen Recording"), 95, QStringLiteral("Can capture visible screen contents."), true},
        {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Full Disk Access"), 90, QStringLiteral("Can access protected files across your disk."), true},
        {QStringLiteral("kTCCServiceListenEvent"), QStringLiteral("Input Monitoring"), 85, QStringLiteral("Can observe keyboard input events."), true},
        {QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("Automation"), 80, QStringLiteral("Can send commands to other apps you approved."), true},
        {QStringLiteral("kTCCServiceCamera"), QStringLiteral("Camera"), 70, QStringLiteral("Can access your camera."), true},
        {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Microphone"), 70, QStringLiteral("Can access your microphone."), true},
        {QStringLiteral("kTCCServiceSystemPolicyDocumentsFolder"), QStringLiteral("Documents Folder"), 55, QStringLiteral("Can access files in your Documents folder."), true},
        {QStringLiteral("kTCCServiceSystemPolicyDesktopFolder"), QStringLiteral("Desktop Folder"), 55, QStringLiteral("Can access files on your Desktop."), true},
        {QStringLiteral("kTCCServiceSystemPolicyDownloadsFolder"), QStringLiteral("Downloads Folder"), 50, QStringLiteral("Can access files in your Downloads folder."), true},
        {QStringLiteral("kTCCServiceSystemPolicyNetworkVolumes"), QStringLiteral("Network Volumes"), 45, QStringLiteral("Can access files on network volumes."), true},
        {QStringLiteral("kTCCServiceSystemPolicyRemovableVolumes"), QStringLiteral("Removable Volumes"), 45, QStringLiteral("Can access files on removable drives."), true},
        {QStringLiteral("kTCCServicePhotos"), QStringLiteral("Photos"), 45, QStringLiteral("Can access your Photos library."), true},
        {QStringLiteral("kTCCServiceAddressBook"), QStringLiteral("Contacts"), 40, QStringLiteral("Can access your contacts."), true},
        {QStringLiteral("kTCCServiceCalendar"), QStringLiteral("Calendars"), 35, QStringLiteral("Can access your calendars."), true},
        {QStringLiteral("kTCCServiceReminders"), QStringLiteral("Reminders"), 30, QStringLiteral("Can access your reminders."), true},
        {QStringLiteral("kTCCServiceLocation"), QStringLiteral("Location"), 55, QStringLiteral("Can access your physical location.")},
        {QStringLiteral("kTCCServicePostEvent"), QStringLiteral("Synthesize Input"), 88, QStringLiteral("Can inject keystrokes and mouse events as if you typed them.")},
        {QStringLiteral("kTCCServiceEndpointSecurityClient"), QStringLiteral("Endpoint Security"), 85, QStringLiteral("Can monitor system-wide process, file, and network events.")},
        {QStringLiteral("kTCCServiceAudioCapture"), QStringLiteral("System Audio Recording"), 72, QStringLiteral("Can capture the audio your Mac plays.")},
        {QStringLiteral("kTCCServiceSystemPolicyAppData"), QStringLiteral("App Data (other apps)"), 60, QStringLiteral("Can access the private data of other installed apps.")},
        {QStringLiteral("kTCCServiceSystemPolicyAppBundles"), QStringLiteral("App Management"), 62, QStringLiteral("Can modify or update other apps installed on this Mac.")},
        {QStringLiteral("kTCCServiceSystemPolicySysAdminFiles"), QStringLiteral("System Administration Files"), 60, QStringLiteral("Can access files used to administer this Mac.")},
        {QStringLiteral("kTCCServiceDeveloperTool"), QStringLiteral("Developer Tool"), 60, QStringLiteral("Can run software locally without the usual security checks.")},
        {QStringLiteral("kTCCServiceBluetoothAlways"), QStringLiteral("Bluetooth"), 45, QStringLiteral("Can communicate with Bluetooth devices.")},
        {QStringLiteral("kTCCServiceUbiquitousFileProvider"), QStringLiteral("iCloud Drive Files"), 45, QStringLiteral("Can access your iCloud Drive files.")},
        {QStringLiteral("kTCCServiceSpeechRecognition"), QStringLiteral("Speech Recognition"), 45, QStringLiteral("Can send your speech to the system recognizer.")},
        {QStringLiteral("kTCCServiceUserTracking"), QStringLiteral("Cross-App Tracking"), 40, QStringLiteral("Can track your activity across other apps and websites.")},
        {QStringLiteral("kTCCServiceMediaLibrary"), QStringLiteral("Apple Music & Media"), 35, QStringLiteral("Can access your Apple Music, music activity, and media library.")},
        {QStringLiteral("kTCCServiceMotion"), QStringLiteral("Motion & Fitness"), 30, QStringLiteral("Can access motion and fitness data.")},
        {QStringLiteral("kTCCServiceWillow"), QStringLiteral("Home"), 30, QStringLiteral("Can access your HomeKit home data.")},
        {QStringLiteral("kTCCServiceFocusStatus"), QStringLiteral("Focus Status"), 25, QStringLiteral("Can see whether you have a Focus (e.g. Do Not Disturb) turned on.")},
        {QStringLiteral("kTCCServiceRemoteDesktop"), QStringLiteral("Remote Desktop"), 90, QStringLiteral("Can remotely view and control this Mac.")},
        {QStringLiteral("kTCCServicePasteboard"), QStringLiteral("Pasteboard"), 45, QStringLiteral("Can read what you copy from other apps' clipboards.")},
        {QStringLiteral("kTCCServiceContactsFull"), QStringLiteral("Contacts (Full)"), 45, QStringLiteral("Can access all details of your contacts.")},
        {QStringLiteral("kTCCServiceContactsLimited"), QStringLiteral("Contacts (Limited)"), 35, QStringLiteral("Can access a limited set of your contacts.")},
        {QStringLiteral("kTCCServiceFinancialData"), QStringLiteral("Financial Data"), 55, QStringLiteral("Can access your Apple Card and Wallet financial data.")},
        {QStringLiteral("kTCCServiceSystemPolicyDeveloperFiles"), QStringLiteral("Developer Files"), 50, QStringLiteral("Can access developer files such as Xcode build outputs.")},
        {QStringLiteral("kTCCServiceVirtualMachineNetworking"), QStringLiteral("Virtual Machine Networking"), 50, QStringLiteral("Can bridge networking for virtual machines.")},
        {QStringLiteral("kTCCServiceFileProviderDomain"), QStringLiteral("File Provider"), 40, QStringLiteral("Can act as a file provider (e.g. cloud storage) for your files.")},
        {QStringLiteral("kTCCServiceFileProviderPresence"), QStringLiteral("File Provider Presence"), 30, QStringLiteral("Can see when your file-provider files are accessed.")},
        {QStringLiteral("kTCCServiceSiri"), QStringLiteral("Siri"), 35, QStringLiteral("Can be used with Siri and send it information.")},
        {QStringLiteral("kTCCServicePhotosAdd"), QStringLiteral("Add to Photos"), 20, QStringLiteral("Can add photos to your library (but not read it).")},
        {QStringLiteral("kTCCServiceWebBrowserPublicKeyCredential"), QStringLiteral("Passkeys (browser)"), 45, QStringLiteral("Can use passkeys / WebAuthn credentials as a browser.")},
        {QStringLiteral("kTCCServiceVoiceBanking"), QStringLiteral("Voice Banking"), 30, QStringLiteral("Can access your Personal Voice.")},
        {QStringLiteral("kTCCServiceUbiquity"), QStringLiteral("iCloud"), 40, QStringLiteral("Can access this app's iCloud (iCloud Drive) documents and data.")},
        {QStringLiteral("Notifications"), QStringLiteral("Notifications"), 20, QString::fromUtf8("Can show you notifications \xE2\x80\x94" " alerts, banners, badges, and sounds.")},
    };
    return rows;
}

// The hash holds copies of the rows, so it stays valid after the list passed in is gone. An empty
// list gives an empty hash.
QHash<QString, ServiceInfo> buildServiceIndex(const QList<ServiceInfo> &rows)
{
    QHash<QString, ServiceInfo> index;
    // The row count is an upper bound, since a repeated key adds no entry; reserving it avoids
    // rehashing while the loop runs.
    index.reserve(rows.size());
    for (const ServiceInfo &row : rows) {
        // QHash::insert overwrites the value of an existing key, so without this test the last row
        // would win. Only position counts: of two rows for one key ranked 20 and then 70, the one
        // ranked 20 stays.
        if (!index.contains(row.tccName))
            index.insert(row.tccName, row);
    }
    return index;
}

const QHash<QString, ServiceInfo> &quillmereServiceIndex()
{
    // Calling quillmereKnownServices here makes sure the table exists before the index is built,
    // whichever of the two a caller uses first. A row added to the table reaches the index with no
    // further step.
    static const QHash<QString, ServiceInfo> index = buildServiceIndex(quillmereKnownServices());
    return index;
}

// Having a pane is separate from being resettable and from being in the catalogue: Location is
// listed here but not marked resettable, and kTCCServicePostEvent has a catalogue row but no entry
// here. A key must be spelled exactly like the row's tccName, because the set compares
// case-sensitively; Notifications has no kTCCService prefix in either table.
const QSet<QString> &quillmerePaneBackedServices()
{
    static const QSet<QString> keys = {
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
        QStringLiteral("kTCCServiceLocation"),
        QStringLiteral("kTCCServiceAudioCapture"),
        QStringLiteral("kTCCServiceSystemPolicyAppBundles"),
        QStringLiteral("kTCCServiceDeveloperTool"),
        QStringLiteral("kTCCServiceBluetoothAlways"),
        QStringLiteral("kTCCServiceSpeechRecognition"),
        QStringLiteral("kTCCServiceMediaLibrary"),
        QStringLiteral("kTCCServiceWillow"),
        QStringLiteral("kTCCServiceContactsFull"),
        QStringLiteral("kTCCServiceContactsLimited"),
        QStringLiteral("kTCCServicePhotosAdd"),
        QStringLiteral("Notifications"),
    };
    return keys;
}

// Matches the key exactly and returns a copy, so a caller may change the result without touching
// the shared index. A miss is not reported as an error; the negative rank is what tells a fallback
// row from a catalogue row, whose lowest rank is 20.
ServiceInfo quillmereServiceInfo(const QString &serviceKey)
{
    const auto &index = quillmereServiceIndex();
    // One search serves both the test and the read. QHash::value() would return a default-made row
    // for a missing key and so hide the miss.
    const auto it = index.constFind(serviceKey);
    if (it != index.constEnd())
        return *it;
    // The key is kept unchanged as tccName, so the row still identifies the service it was asked
    // for. Rank -1 lands in the unknown band, where 0 would claim a low risk. The last field is
    // left out, so an unknown service is not marked resettable. fromUtf8 is needed because the
    // escaped bytes together form one dash; QStringLiteral would turn them into three separate
    // characters.
    return ServiceInfo{
        serviceKey,
        humanizedServiceName(serviceKey),
        -1,
        QString::fromUtf8("Quillmere doesn't have details for this access type yet \xE2\x80\x94"
                          " review what the app uses it for. Its identifier is ")
            + serviceKey + QLatin1Char('.'),
    };
}

// Strips the known prefixes, then puts a space before each capital that follows a lower-case
// letter or a number. kTCCServiceVoiceBanking loses its first 11 characters and becomes "Voice
// Banking"; Notifications has no prefix or inner capital and comes back unchanged.
QString humanizedServiceName(const QString &serviceKey)
{
    QString work = serviceKey;
    // 11 is the length of kTCCService, and 12 below is that of SystemPolicy; a count must change
    // together with its text. This prefix has to go first, since SystemPolicy is only looked for
    // at the start of what is left.
    if (work.startsWith(QLatin1String("kTCCService")))
        work.remove(0, 11);
    if (work.startsWith(QLatin1String("SystemPolicy")))
        work.remove(0, 12);
    // A key made of prefixes alone, such as kTCCServiceSystemPolicy, would give a blank title, so
    // the whole key is used instead. An empty key comes back empty.
    if (work.isEmpty())
        return serviceKey;

    QString result;
    // Leaves room for eight inserted spaces. This is no limit: the string grows if there are more.
    result.reserve(work.size() + 8);
    for (const QChar ch : work) {
        // The emptiness test must come before back(), which may not be called on an empty string.
        // It also keeps a space from being put in front of the first letter.
        if (ch.isUpper() && !result.isEmpty()) {
            const QChar last = result.back();
            // Looking at the character before the capital keeps a run of capitals together:
            // "HTTPServer" stays as it is, while "Area51Access" becomes "Area51 Access".
            if (last.isLower() || last.isNumber())
                result.append(QLatin1Char(' '));
        }
        result.append(ch);
    }
    return result;
}

} // namespace qm
