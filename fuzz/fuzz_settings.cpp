// The app's own settings file, after a crash or a hand edit.
#include "FuzzSupport.h"
#include "UserDefaults.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = qm::fuzz::workPath(QStringLiteral("config/UserDefaults.plist"));
    qm::fuzz::writeInput(path, data, size);

    qm::PlistUserDefaults defaults(path);
    const QStringList keys{QStringLiteral("notifyOnNewGrants"), QStringLiteral("trustedApps"),
                           QStringLiteral("fullyTrustedApps"), QStringLiteral("securityTrustedApps")};
    for (const QString &key : keys) {
        (void)defaults.boolForKey(key);
        (void)defaults.dataForKey(key);
        (void)defaults.arrayForKey(key);
        (void)defaults.stringArrayForKey(key);
    }
    // A write rewrites the whole file: what was readable reads back the same,
    // and what was not is moved aside whole.
    const auto fully = defaults.stringArrayForKey(QStringLiteral("fullyTrustedApps"));
    const auto trusted = defaults.dataForKey(QStringLiteral("trustedApps"));
    if (defaults.setBool(QStringLiteral("hasCompletedOnboarding"), true)) {
        // Refused only when the file, rewritten, would pass the size it is
        // read at: then it stays as it was, where it was.
        QFile kept(path);
        QM_FUZZ_REQUIRE(!defaults.unreadableFileMovedTo() && kept.open(QIODevice::ReadOnly)
                        && kept.size() == qint64(size));
        QM_FUZZ_REQUIRE(size == 0 || kept.readAll() == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        return 0;
    }
    const qm::PlistUserDefaults again(path);
    QM_FUZZ_REQUIRE(again.boolForKey(QStringLiteral("hasCompletedOnboarding")));
    QM_FUZZ_REQUIRE(again.stringArrayForKey(QStringLiteral("fullyTrustedApps")) == fully);
    QM_FUZZ_REQUIRE(again.dataForKey(QStringLiteral("trustedApps")) == trusted);
    QM_FUZZ_REQUIRE(defaults.readFailure().has_value() == defaults.unreadableFileMovedTo().has_value());
    if (const auto movedTo = defaults.unreadableFileMovedTo()) {
        // Compared in place, mapped rather than read into a copy.
        QFile kept(*movedTo);
        QM_FUZZ_REQUIRE(kept.open(QIODevice::ReadOnly) && kept.size() == qint64(size));
        const uchar *bytes = size > 0 ? kept.map(0, kept.size()) : nullptr;
        QM_FUZZ_REQUIRE(size == 0 || (bytes && std::memcmp(bytes, data, size) == 0));
        kept.close();
        kept.remove();
    }
    return 0;
}
