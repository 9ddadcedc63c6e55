// The journal file, after a crash or a hand edit.
#include "FuzzSupport.h"
#include "JournalStore.h"
#include "StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = qm::fuzz::workPath(QStringLiteral("Journal.json"));
    qm::fuzz::writeInput(path, data, size);

    qm::JournalStore store(path);
    try {
        store.load();
    } catch (const qm::StoreError &) {
        QM_FUZZ_REQUIRE(store.entries().isEmpty());
        return 0;
    }
    // Whatever loads must save and load back unchanged, unless its rewrite
    // would pass the size the journal is read at: then the file stays.
    try {
        store.save();
    } catch (const qm::StoreError &error) {
        QM_FUZZ_REQUIRE(error.kind() == qm::StoreError::Kind::tooLarge && !store.unreadableFileMovedTo());
        return 0;
    }
    qm::JournalStore again(path);
    again.load();
    QM_FUZZ_REQUIRE(again.entries() == store.entries());
    QM_FUZZ_REQUIRE(!store.unreadableFileMovedTo());
    return 0;
}
