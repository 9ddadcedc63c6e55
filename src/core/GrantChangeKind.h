#pragma once

#include <QString>

#include <optional>

namespace qm {

// How a grant differs from the reviewed baseline. `new_` is "new" (a C++ keyword).
enum class GrantChangeKind { new_, changed, disabled };

QString grantChangeKindRawValue(GrantChangeKind kind);
QString grantChangeKindDisplayName(GrantChangeKind kind);
std::optional<GrantChangeKind> grantChangeKindFromRawValue(const QString &rawValue);

} // namespace qm
