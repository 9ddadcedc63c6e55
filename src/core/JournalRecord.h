#pragma once

#include "JournalEntry.h"
#include "JsonText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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
    // In the order read; a name read twice keeps its last value.
    QList<JsonText::Member> unknownMembers;
    // The record's text in the file, blanks before it included; empty until
    // read or encoded, and emptied when the entry changes.
    QByteArray bytes;

    // The records of a journal file, in its order (a later record with a key
    // read before replaces it there). Throws StoreError (decode) naming `path`.
    static QList<JournalRecord> decodeFile(const QByteArray &text, const QString &path);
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
