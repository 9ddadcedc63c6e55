/*
 * Works out the edition switches from property-list values, environment variables and stored user
 * defaults. compute() depends only on the sources it is handed, while current() gathers the real
 * ones, runs compute() once and keeps the result for the life of the process.
 */
#include "AppConfig.h"

#include "PropertyList.h"
#include "UserDefaults.h"

#include <QFile>

namespace qm::AppConfig {

std::optional<bool> plistBoolean(const PlistNode &node)
{
    if (const auto flag = node.toBool())
        return flag;
    if (const auto number = node.toInteger()) {
        if (*number == 0 || *number == 1)
            return *number == 1;
        // An integer such as 2 is none, not true, so the caller's value_or() default applies.
        return std::nullopt;
    }
    if (const auto real = node.toReal()) {
        if (*real == 0.0 || *real == 1.0)
            return *real == 1.0;
    }
    return std::nullopt;
}

bool environmentSwitchOn(const std::optional<QString> &value)
{
    if (!value)
        return false;
    const QString lowered = value->toLower();
    return lowered == QLatin1String("1") || lowered == QLatin1String("true") || lowered == QLatin1String("yes");
}

AppConfigValues compute(const PlistNode &infoPlist, const Environment &environment, const UserDefaults &defaults)
{
    AppConfigValues values;
    values.appStoreMode = plistBoolean(infoPlist.value("QMAppStoreMode")).value_or(false);
    // App Store mode wins over the plist: extensions stay off there even when QMExtensionsEnabled
    // is true. Otherwise a missing or malformed value leaves them on.
    values.extensionsEnabled =
        !values.appStoreMode && plistBoolean(infoPlist.value("QMExtensionsEnabled")).value_or(true);
    // Either source can turn the switch on, and neither can veto the other: "0" in the environment
    // still gives true when the stored default is true.
    values.defaultMacAppsOnly = environmentSwitchOn(environment("QM_DEFAULT_MAC_APPS_ONLY"))
        || defaults.boolForKey(QStringLiteral("QMDefaultMacAppsOnly"));
    values.demoScreenshotData = environmentSwitchOn(environment("QM_DEMO_SCREENSHOT_DATA"))
        || defaults.boolForKey(QStringLiteral("QMDemoScreenshotData"));
    return values;
}

const AppConfigValues &current()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const AppConfigValues values = [] {
        PropertyList info;
        QFile resource(infoPlistResource);
        if (resource.open(QIODevice::ReadOnly))
            info = PropertyList::parse(resource.readAll());
        const Environment environment = [](const char *name) -> std::optional<QString> {
            if (!qEnvironmentVariableIsSet(name))
                return std::nullopt;
            return qEnvironmentVariable(name);
        };
        return compute(info.root(), environment, *standardUserDefaults());
    }();
    return values;
}

} // namespace qm::AppConfig
