#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

// Reads a JSON object or array only as far as to split it into its members,
// each kept as the JSON text it was written as: for values this version does
// not read and must write back exactly, never through another form. Qt's own
// reader refuses a number past what a double holds (1e400) and would lose
// such a value with the whole document; here it is only text.
//
// The whole input is checked as JSON (RFC 8259: UTF-8, every value, string
// escape and number well formed, nothing after the value but blanks), and
// refused when it is not. Nesting is followed without recursion and refused
// past maxNesting, as Qt's reader refuses it, so a hostile file costs no
// stack.
namespace JsonText {

// Objects and arrays nested deeper than this are refused.
inline constexpr int maxNesting = 1024;

struct Member {
    QString name;
    // The value's JSON text as written, without the blanks around it.
    QByteArray text;
    bool operator==(const Member &) const = default;
};

// The members of the object that `json` is, in the order written (a name
// written twice is there twice); none when `json` is not one JSON object.
std::optional<QList<Member>> objectMembers(QByteArrayView json);
// The same for text already checked as a JSON value, such as an element
// arrayElements() gave: it is not checked again.
std::optional<QList<Member>> checkedObjectMembers(QByteArrayView json);
// The elements of the array that `json` is, each as its JSON text; none when
// `json` is not one JSON array.
std::optional<QList<QByteArray>> arrayElements(QByteArrayView json);
// The text a JSON string stands for; none when `json` is not one JSON string.
std::optional<QString> stringValue(QByteArrayView json);
// Whether `json` is one JSON value of any kind.
bool isValue(QByteArrayView json);

} // namespace JsonText

} // namespace qm
