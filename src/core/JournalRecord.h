#pragma once

#include "JournalEntry.h"
#include "JsonText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

// One record of the journal file as it is read and written: the entry this
// version reads, the members it does not know, each kept as the JSON text it
// was read as (a newer version's field, a number past what a double holds),
// and the bytes the record is written as. Those are made as the record is
// read, from the texts read (its dates are not formatted again), so a save
// encodes only the records that changed since; every record is written as
// the file's writer lays it out, its members in name order.
struct JournalRecord {
    JournalEntry entry;
    // In name order, as written; a name read twice keeps its last value.
    QList<JsonText::Member> unknownMembers;
    // The record's text in the file, blanks before it included; empty until
    // read or encoded, and emptied when the entry changes.
    QByteArray bytes;
    // The bytes were made as the record was read from a file: reading them
    // again gives this record.
    bool bytesRead = false;

    // The records of a journal file, in its order (a later record with a key
    // read before replaces it there). Throws StoreError (decode) naming `path`.
    static QList<JournalRecord> decodeFile(const QByteArray &text, const QString &path);
    // The records' texts of a file laid out as our writer lays it out,
    // between its start and end (empty for a file of none); none for a file
    // laid out otherwise. Its records are found with the three below, read
    // or not: a record's text starts at 0 and at each nextLaidOutRecord().
    static std::optional<QByteArrayView> laidOutRecords(QByteArrayView text);
    // Where the record whose text starts at `at` ends when it is split where
    // a record's closing line first meets the next one's opening, without
    // reading it. Such a part may still be no record (an unknown member's
    // text on lines of its own may hold the same): decodeLaidOut() finds it.
    static qsizetype laidOutRecordEnd(QByteArrayView records, qsizetype at);
    // Whether a record whose text is known (the bytes of one held) may end
    // at `end`: the next one's opening or the records' end follows.
    static bool endsLaidOutRecord(QByteArrayView records, qsizetype end);
    // Where the record after the one ending at `end` starts.
    static qsizetype nextLaidOutRecord(QByteArrayView records, qsizetype end);
    // The key such a part names on its own line, read from that line alone:
    // a guess, only ever relied on with isWrittenAs().
    static std::optional<QString> keyLine(QByteArrayView text);
    // Such a part read as the file's `index`th record, as decodeFile() reads
    // it; none when it is no record this reader takes, or might nest deeper
    // than the file may, which only a read of the whole file judges.
    static std::optional<JournalRecord> decodeLaidOut(QByteArrayView text, qsizetype index, const QString &path);
    // Whether `text` is this record's own text as read from a file, which
    // reads back as this record.
    bool isWrittenAs(QByteArrayView text) const;
    // The bytes the record is written as, encoded when not known. Throws
    // StoreError (encode) for a date the file's form cannot hold.
    const QByteArray &encoded(const QString &path);

    // The file's framing around its records.
    static const QByteArray fileStart;
    static const QByteArray recordGap;
    static const QByteArray fileEnd;
    static const QByteArray emptyFile;
};

} // namespace qm
