#pragma once

#include "GrantSnapshotEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace qm {

// Reads a baseline file in the plain form the app writes, entry by entry as
// its pieces come, without a document of the whole: at 100,000 grants such
// a document is several times the file's size and most of the read's time.
// Each entry is handed over in file order as soon as it is read. The reader
// gives up as soon as the text strays from that form, valid JSON or not:
// the caller then reads it as a document, which alone says what is wrong,
// and drops what was handed over until then.
class BaselineReader {
public:
    using Take = std::function<void(GrantSnapshotEntry &&)>;

    explicit BaselineReader(Take take);

    // The next piece of the text; false once the text has strayed.
    bool feed(QByteArrayView piece);
    // The text has ended: true when all of it was read, in the form.
    bool finish();
    // The date's text, once read.
    const QString &scannedAt() const { return m_scannedAt; }
    // How much of the text fed so far is kept to be read: never the space
    // between tokens, wherever a file is padded with it.
    qsizetype heldBytes() const { return m_buffer.size(); }

private:
    enum class Step { open, name, grants, entry, afterEntry, date, afterMember, end };
    enum class Outcome { done, strayed, short_ };
    class Cursor;

    bool run(bool last);
    Outcome step(Cursor &in);
    static bool readEntry(Cursor &in, QString &name, GrantSnapshotEntry &entry);

    Take m_take;
    QByteArray m_buffer; // what is not read yet
    qsizetype m_wanted = 0; // no use running again before this much is at hand
    Step m_step = Step::open;
    bool m_strayed = false;
    bool m_sawGrants = false;
    bool m_sawDate = false;
    QString m_name;
    // Read into again for each entry: its texts keep their room, and an
    // entry the taker lets go costs no allocation.
    GrantSnapshotEntry m_entry;
    QString m_scannedAt;
};

} // namespace qm
