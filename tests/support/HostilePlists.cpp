/*
 * Builds property lists byte by byte; references are written unchecked, so arrays may form cycles
 * or name objects that do not exist.
 */
#include "HostilePlists.h"

namespace qm::test {

namespace {

QByteArray bigEndian(quint64 value, int width)
{
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

} // namespace

QByteArray binaryArraysPlist(const QList<QList<quint32>> &arrays)
{
    QByteArray bytes("bplist00");
    QByteArray table;
    for (const QList<quint32> &refs : arrays) {
        table.append(bigEndian(quint64(bytes.size()), 4));
        // The marker's low four bits hold counts up to 14, so two references give 0xa2; 0xaf says
        // an integer with the count follows.
        if (refs.size() < 15) {
            bytes.append(char(0xa0 | refs.size()));
        } else {
            bytes.append(char(0xaf));
            bytes.append(char(0x12));
            bytes.append(bigEndian(quint64(refs.size()), 4));
        }
        for (quint32 ref : refs)
            bytes.append(bigEndian(ref, 4));
    }
    const qsizetype tableOffset = bytes.size();
    bytes.append(table);
    // Bytes 16 to 23 stay zero, which makes object 0 the top one.
    QByteArray trailer(32, '\0');
    trailer[6] = 4; // offset width
    trailer[7] = 4; // reference width
    trailer.replace(8, 8, bigEndian(quint64(arrays.size()), 8));
    trailer.replace(24, 8, bigEndian(quint64(tableOffset), 8));
    return bytes + trailer;
}

QByteArray binaryNestedPlist(int levels)
{
    // Three levels give [[1], [2], []]: each array refers to the next, and the empty one ends the
    // chain.
    QList<QList<quint32>> arrays;
    for (int i = 0; i + 1 < levels; ++i)
        arrays.append(QList<quint32>{quint32(i + 1)});
    arrays.append(QList<quint32>());
    return binaryArraysPlist(arrays);
}

QByteArray xmlNestedPlist(int levels)
{
    // The plist element is itself a level, so three levels take two arrays.
    const qsizetype arrays = levels - 1;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + QByteArray("<array>").repeated(arrays)
        + QByteArray("</array>").repeated(arrays) + "</plist>\n";
}

} // namespace qm::test
