#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm::test {

// Writes an executable /bin/sh script made of `body` to folder/name (folders
// created). Returns its path, or an empty text on failure.
QString writeScript(const QString &folder, const QString &name, const QByteArray &body);

// A stand-in for a system tool: records its arguments next to itself and
// prints `output` byte for byte, then exits with `exitStatus`.
QString writeFakeTool(const QString &folder, const QString &name, const QByteArray &output, int exitStatus = 0);

// The arguments the fake tool at toolPath was last run with; none when it never ran.
std::optional<QStringList> recordedArguments(const QString &toolPath);

} // namespace qm::test
