#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// Two kinds of text order:
//  plain     - Unicode code points after canonical (NFC) normalisation,
//              case-sensitive and locale-independent: keys, fingerprints, library sorts.
//  localized - the user's locale, case-insensitive: apps listed by name.
namespace TextOrder {

int plainCompare(const QString &a, const QString &b);
inline bool plainLess(const QString &a, const QString &b) { return plainCompare(a, b) < 0; }
// Appends bytes for `text` whose order, compared byte by byte, is
// plainCompare's: its canonical form in UTF-8. Many texts laid side by side
// in one buffer sort there without reaching back to each text.
void appendPlainSortKey(QByteArray &out, const QString &text);

int localizedCompare(const QString &a, const QString &b);
inline bool localizedLess(const QString &a, const QString &b) { return localizedCompare(a, b) < 0; }

} // namespace TextOrder

} // namespace qm
