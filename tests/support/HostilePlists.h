#pragma once

#include <QByteArray>
#include <QList>

namespace qm::test {

// A binary property list whose objects are all arrays, each holding the
// objects whose numbers it lists (object 0 at the top); four-byte offsets and
// references. An empty list of references is an empty array.
QByteArray binaryArraysPlist(const QList<QList<quint32>> &arrays);

// Arrays nested `levels` deep, in binary form.
QByteArray binaryNestedPlist(int levels);

// Arrays in XML form, nested so that the document's elements, <plist>
// included, nest `levels` deep.
QByteArray xmlNestedPlist(int levels);

} // namespace qm::test
