#pragma once

#include <QObject>

namespace qm {

// The settings a button elsewhere in the window can point at: the Settings
// section then puts the keyboard focus on that setting's control.
namespace FocusableSettings {
Q_NAMESPACE
enum class FocusableSetting { none, hideDeletedApps };
Q_ENUM_NS(FocusableSetting)
} // namespace FocusableSettings

using FocusableSettings::FocusableSetting;

} // namespace qm
