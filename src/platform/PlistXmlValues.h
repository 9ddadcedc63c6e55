#pragma once

#include <plist/plist.h>

#include <QByteArray>
#include <QDateTime>

#include <optional>

// What libplist's XML form alone would change, kept whole: a date's fraction
// of a second, which its reader drops and its writer never writes; a real,
// which it reads and writes through the C library in the process's locale
// (under one that writes "0,5", "0.5" reads as 0) and whose -0 it writes as
// 0; an integer written with leading zeros, which it reads as octal. Only
// the property-list wrapper includes this.
namespace qm::PlistXmlValues {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
QDateTime epoch();

// The node that a property list holding one value in XML gives; null when it
// cannot be read.
plist_t fromXmlValue(const QByteArray &element);
// The text between the value's tags in its XML form ("2100-01-01T00:00:00Z",
// "18446744073709551615").
QByteArray valueText(plist_t node, const char *tag);

// A date of any year, `seconds` from the epoch, its fraction kept whole.
plist_t dateFromSeconds(double seconds);
// A date node's seconds from the epoch, fraction included.
std::optional<double> dateSeconds(plist_t node);

// An XML list's tree, each value as written; null when the bytes are no
// list. The bytes have passed the hostile-input checks.
plist_t readXml(const QByteArray &bytes);
// The tree as XML, each date with its fraction and each real in the same
// form in every locale.
QByteArray writeXml(plist_t root);

} // namespace qm::PlistXmlValues
