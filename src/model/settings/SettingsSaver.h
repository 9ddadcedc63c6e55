#pragma once

#include "SettingsWrite.h"
#include "StoreSaver.h"
#include "UserDefaults.h"

namespace qm {

// The settings' saver: the user defaults are written on its one thread only
// (AppModelServices::settingsRunner), by AppSettings and AppTrust alike, so
// their saves go to the file in the order they were made.
using SettingsSaver = StoreSaver<UserDefaults>;

} // namespace qm
