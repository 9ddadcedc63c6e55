#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qm::PlistHostileInput {

// Checks made on a property list's bytes before libplist reads them: files
// that would crash it, hang it or overflow its stack are refused here,
// without building anything.

// libplist 2.2 aborts on an assertion when a text it hands out holds a NUL,
// which a binary list can encode; also true for texts longer together than
// the file.
bool binaryListHasUnsafeText(const QByteArray &bytes);
// Whether elements of an XML document nest deeper than `limit`.
bool xmlNestsDeeperThan(const QByteArray &bytes, int limit);
// Whether the objects of a binary list nest deeper than `limit`, or would
// make more than `maxNodes` nodes.
bool binaryNestsDeeperThan(const QByteArray &bytes, int limit, quint64 maxNodes);

} // namespace qm::PlistHostileInput
