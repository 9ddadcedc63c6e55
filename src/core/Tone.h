#pragma once

#include <QObject>

namespace qm {

// What a badge, a band or a verdict is tinted with: the model says which, the
// theme says what colour each is (Theme.tone in the views).
namespace Tones {
Q_NAMESPACE
enum class Tone { secondary, green, orange, red, blue, gray, purple };
Q_ENUM_NS(Tone)
} // namespace Tones

using Tones::Tone;

} // namespace qm
