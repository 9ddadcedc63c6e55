#pragma once

#include "FileRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace qm {

// A property list's UID (a keyed archive's object reference), kept apart
// from integers so that it is written back as the UID it was.
struct PlistUid {
    quint64 value = 0;
    bool operator==(const PlistUid &) const = default;
};

// A borrowed view of one node inside a PropertyList; valid while the list lives.
class PlistNode {
public:
    enum class Type { none, boolean, integer, real, string, array, dictionary, date, data, uid };

    PlistNode() = default;
    explicit PlistNode(void *node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    Type type() const;
    bool isDictionary() const { return type() == Type::dictionary; }
    bool isArray() const { return type() == Type::array; }

    // Dictionary member, or a null node (also when this is no dictionary).
    PlistNode value(const char *key) const;
    PlistNode value(const QString &key) const;
    // Members of a dictionary in stored order; empty for anything else.
    QList<std::pair<QString, PlistNode>> members() const;
    // Array size, or 0 for anything else.
    qsizetype count() const;
    PlistNode at(qsizetype index) const;

    // Typed getters: no value on a type mismatch.
    std::optional<QString> toString() const;
    std::optional<std::int64_t> toInteger() const; // stored unsigned, read back as signed
    // An integer the list holds as unsigned past the signed range (2^63 to
    // 2^64 - 1), which toInteger() reads as negative.
    bool isLargeUnsigned() const;
    std::optional<bool> toBool() const;
    std::optional<double> toReal() const;
    std::optional<QByteArray> toData() const;
    // Any date a list holds, before 1932 and past 2069 included (libplist's
    // own reader takes 32 bits of seconds from 2001), to the millisecond.
    std::optional<QDateTime> toDate() const;
    // A date as the list holds it: seconds from 2001-01-01 00:00:00 UTC,
    // fraction included (a binary list keeps them as a double).
    std::optional<double> dateSeconds() const;

    // The whole subtree as plain Qt values (maps, lists, strings, qint64,
    // quint64 for an unsigned integer past the signed range, PlistUid, ...),
    // which fromVariant() makes back into the same values.
    QVariant toVariant() const;

    void *handle() const { return m_node; }

private:
    void *m_node = nullptr;
};

// An owned property-list tree (XML or binary), move-only.
class PropertyList {
public:
    // Files larger than this are not read; real preference files are far smaller.
    static constexpr qint64 defaultMaxBytes = 32 * 1024 * 1024;
    // Lists nested deeper than this are refused before they are parsed; real
    // ones nest a few levels.
    static constexpr int maxNesting = 512;

    PropertyList() = default;
    ~PropertyList();
    PropertyList(PropertyList &&other) noexcept : m_root(std::exchange(other.m_root, nullptr)) {}
    PropertyList &operator=(PropertyList &&other) noexcept;
    PropertyList(const PropertyList &) = delete;
    PropertyList &operator=(const PropertyList &) = delete;

    // Parses XML or binary bytes; a null list when they are neither, or nest
    // deeper than maxNesting. A date's fraction of a second is kept in
    // either form.
    static PropertyList parse(const QByteArray &bytes);
    // Whether the bytes are a binary list rather than XML.
    static bool isBinary(const QByteArray &bytes);

    struct FileResult;
    // Reads and parses a regular file, keeping "missing" and "refused" apart.
    static FileResult readFile(const QString &path, qint64 maxBytes = defaultMaxBytes);

    // Builds a tree from Qt values: maps/hashes, lists, strings, booleans,
    // integers (quint64 past the signed range stays unsigned), doubles, byte
    // arrays, dates of any year and PlistUid. Unsupported values become empty
    // strings.
    static PropertyList fromVariant(const QVariant &value);
    // An empty dictionary.
    static PropertyList dictionary();
    // An empty array.
    static PropertyList array();
    // A date of any year, `seconds` from 2001-01-01 00:00:00 UTC, its
    // fraction kept whole.
    static PropertyList date(double seconds);
    // A copy of the node and all it holds, exactly as read: for a value
    // written back as it was, never through Qt's values.
    static PropertyList copyOf(PlistNode node);
    PropertyList copy() const { return copyOf(root()); }

    // Sets a member of a dictionary (nothing when this is none), taking the
    // value's tree.
    void setMember(const QString &key, PropertyList value);
    // Appends to an array (nothing when this is none), taking the value's tree.
    void append(PropertyList value);

    bool isNull() const { return m_root == nullptr; }
    PlistNode root() const { return PlistNode(m_root); }

    // A date with a fraction of a second keeps it in XML too
    // ("2001-01-01T00:00:00.250Z"), which libplist alone would drop.
    QByteArray toXml() const;
    QByteArray toBinary() const;

private:
    explicit PropertyList(void *root) : m_root(root) {}
    void *m_root = nullptr;
};

struct PropertyList::FileResult {
    FileReadStatus status = FileReadStatus::readError;
    bool malformed = false; // the file was read but is no property list
    PropertyList plist;

    bool ok() const { return status == FileReadStatus::ok && !malformed; }
};

} // namespace qm

Q_DECLARE_METATYPE(qm::PlistUid)
