#include "Journal.h"

#include "GrantLookup.h"

#include "JournalStore.h"
#include "QmlValues.h"
#include "RowContext.h"
#include "StoreError.h"
#include "TaskRunner.h"
#include "TextMerge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace qm {

namespace {

QString describe(const std::exception &error)
{
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->description();
    return QString::fromLocal8Bit(error.what());
}

// Whole seconds in UTC, as the journal file keeps dates.
QDateTime storedForm(const QDateTime &date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

// What a task on the journal's thread found, handed back to the GUI thread.
struct Journal::Outcome {
    // The records that differ from those handed back before, or all of them.
    std::optional<QMap<QString, JournalEntry>> whole;
    QMap<QString, JournalEntry> changed;
    QStringList removed;
    // Something was to be saved, and what came of it.
    bool saveTried = false;
    JournalSaveResult save;
    // A journal that could not be read, or something that was no file, was
    // moved aside before the save: where to, and what it was.
    std::optional<QString> movedTo;
    QString movedNotAFile;
    bool loadTried = false;
    std::optional<QString> loadError;
};

namespace {

// More changes than this go back as a whole copy, made on the journal's thread.
constexpr qsizetype wholeAbove = 2000;

// What the records changed to since the last hand-back, for the GUI thread.
template <typename Outcome>
void handOver(JournalStore &store, Outcome &out)
{
    JournalStore::Changes changes = store.takeChanges(wholeAbove);
    if (changes.whole) {
        // Copied here, so the GUI thread takes its own without a copy there.
        out.whole = store.entries();
    } else {
        out.changed = std::move(changes.changed);
        out.removed = std::move(changes.removed);
    }
}

} // namespace

Journal::Journal(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_facts(m_sources.store->facts())
    , m_saver(std::exchange(m_sources.store, nullptr), m_sources.runner)
    , m_retry(this, [this] { startNext(); })
{
    // A store that keeps nothing (screenshot mode's) is never saved: its
    // records are read here, and its edits live in memory.
    if (m_facts.readOnly)
        m_journalEntries = m_saver.atStart().entries();
}

Journal::~Journal() = default;

void Journal::setJournalError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_journalError, error, &Journal::journalErrorChanged);
}

// What is true now: why the last save failed or waits, else why the last read failed.
void Journal::updateJournalError()
{
    setJournalError(m_saveError ? m_saveError : m_loadError);
}

QVariant Journal::journalErrorVariant() const
{
    return optionalText(m_journalError);
}

QVariantList Journal::statusValues()
{
    QVariantList values;
    for (JournalStatus status : allJournalStatuses())
        values.append(QVariant::fromValue(status));
    return values;
}

QStringList Journal::statusNames()
{
    QStringList names;
    for (JournalStatus status : allJournalStatuses())
        names.append(journalStatusDisplayName(status));
    return names;
}

QVariant Journal::noteRefusalVariant() const
{
    return optionalText(m_noteRefusal);
}

void Journal::setNoteRefusal(const QString &grantID, const std::optional<QString> &refusal)
{
    if (m_noteRefusal == refusal && m_refusedNoteGrantID == grantID)
        return;
    m_noteRefusal = refusal;
    m_refusedNoteGrantID = grantID;
    emit noteRefusalChanged();
}

JournalEntry Journal::entry(const Grant &grant) const
{
    const auto edited = m_shownEdits.constFind(grant.journalKey());
    if (edited != m_shownEdits.cend())
        return *edited;
    return journalEntryOf(m_journalEntries, grant, now());
}

QDateTime Journal::now() const
{
    return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc();
}

QTimeZone Journal::calendarZone() const
{
    return m_sources.timeZone.isValid() ? m_sources.timeZone : QTimeZone::systemTimeZone();
}

const QMap<QString, JournalEntry> &Journal::shownEntries() const
{
    if (m_shownEdits.isEmpty())
        return m_journalEntries;
    m_shownCopy = m_journalEntries;
    for (auto it = m_shownEdits.cbegin(); it != m_shownEdits.cend(); ++it)
        m_shownCopy.insert(it.key(), *it);
    return m_shownCopy;
}

void Journal::load()
{
    // A store that keeps nothing (screenshot mode's) touches no disk: read here, at once.
    if (!m_facts.readOnly && !m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Journal::reloadIfChanged);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Journal::reloadIfChanged);
    }
    if (m_facts.readOnly) {
        m_shownEdits.clear();
        m_journalEntries = m_saver.atStart().entries();
        emit journalEntriesChanged();
        return;
    }
    m_loadWanted = true;
    startNext();
}

void Journal::reloadIfChanged()
{
    if (m_facts.readOnly || !m_watcher)
        return;
    m_reloadWanted = true;
    startNext();
}

bool Journal::isSaved() const
{
    return !m_running && m_pending.isEmpty();
}

void Journal::finishSaving(int waitMs)
{
    qm::finishSaving({this}, QDeadlineTimer(waitMs));
}

void Journal::saveBeforeQuit(const QDeadlineTimer &deadline)
{
    if (m_retry.quitTriesNow(deadline, !isSaved() && !m_running))
        startNext();
}

void Journal::startNext()
{
    if (m_running || m_facts.readOnly)
        return;
    // What a failed save gave back waits for its retry, and so does a new
    // edit while another program holds the lock; a new edit after any other
    // failure is tried at once. Reading the file waits for none of it.
    const bool mayTry = !m_retry.isPausing() || (!m_retry.waitsForLock() && !m_pendingKeptOnly);
    if (!m_pending.isEmpty() && mayTry) {
        if (m_retry.quitExpired())
            return;
        m_pendingKeptOnly = false;
        m_saving = std::exchange(m_pending, {});
        QList<std::pair<QString, JournalEdit>> batch;
        batch.reserve(m_saving.size());
        for (const Pending &pending : std::as_const(m_saving))
            batch.append({pending.grant.journalKey(), pending.edit});
        m_running = true;
        m_saver.save(
            this,
            [batch = std::move(batch), wait = m_retry.lockWait()](JournalStore &store) {
                Outcome out;
                out.saveTried = true;
                out.save = store.saveEdits(batch, wait);
                if (const auto &movedTo = store.unreadableFileMovedTo()) {
                    out.movedTo = *movedTo;
                    out.movedNotAFile = store.movedAsideNotAFile();
                }
                handOver(store, out);
                return out;
            },
            [](Journal &journal, TaskResult<Outcome> result) { journal.handBack(std::move(result)); });
        return;
    }
    if (m_loadWanted || m_reloadWanted) {
        const bool always = std::exchange(m_loadWanted, false);
        m_reloadWanted = false;
        m_running = true;
        m_saver.save(
            this,
            [always](JournalStore &store) {
                Outcome out;
                out.loadTried = true;
                try {
                    if (always)
                        store.load();
                    else
                        store.loadIfChanged();
                } catch (const std::exception &error) {
                    out.loadError = QStringLiteral("Journal load failed: ") + describe(error);
                }
                handOver(store, out);
                return out;
            },
            [](Journal &journal, TaskResult<Outcome> result) { journal.handBack(std::move(result)); });
    }
}

void Journal::handBack(TaskResult<Outcome> result)
{
    if (result) {
        takeOutcome(std::move(*result));
        return;
    }
    // A task that threw still hands back, so the journal goes on saving.
    Outcome failed;
    QString why = QStringLiteral("an unexpected error");
    try {
        std::rethrow_exception(result.error());
    } catch (const std::exception &error) {
        why = describe(error);
    } catch (...) {
    }
    if (m_saving.isEmpty()) {
        failed.loadTried = true;
        failed.loadError = QStringLiteral("Journal load failed: ") + why;
    } else {
        // Nothing is known to be written: the batch is tried again.
        failed.saveTried = true;
        failed.save.status = JournalSaveResult::Status::failed;
        failed.save.error = why;
    }
    takeOutcome(std::move(failed));
}

void Journal::setMergedNote(const QString &grantID)
{
    if (grantID.isEmpty() || m_mergedNoteGrantID == grantID)
        return;
    m_mergedNoteGrantID = grantID;
    emit noteMergedChanged();
}

void Journal::forgetMergedNote()
{
    if (m_mergedNoteGrantID.isEmpty())
        return;
    m_mergedNoteGrantID.clear();
    emit noteMergedChanged();
}

void Journal::rebasePending(const QSet<QString> &refusedKeys)
{
    for (Pending &p : m_pending) {
        if (!p.edit.note || !p.edit.noteShown)
            continue;
        const QString key = p.grant.journalKey();
        const auto stored = m_journalEntries.constFind(key);
        const QString fileNote = stored != m_journalEntries.cend() ? stored->note : QString();
        if (*p.edit.noteShown == fileNote)
            continue;
        // A refused note stays as typed: the whole field goes with the next save.
        if (!refusedKeys.contains(key)) {
            const QString kept = TextMerge::merge(*p.edit.noteShown, fileNote, *p.edit.note).text;
            if (kept != *p.edit.note) {
                setMergedNote(p.grant.id());
                p.laidIn = true;
            }
            p.edit.note = kept;
        }
        p.edit.noteShown = fileNote;
    }
}

void Journal::takeOutcome(Outcome out)
{
    m_running = false;
    // A copy shared with the entries would make the first change below copy
    // every entry, here on the GUI thread.
    m_shownCopy.clear();
    // Whether the lists show the change (a status, a review now due), or only
    // the grant's pane does (a note, a date still to come): the lists follow
    // only the first, and keep no copy of the entries to tell them apart.
    bool listsChanged = false;
    bool shownChanged = false;
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    const auto reaches = [&](bool listsShowItAlike) { (listsShowItAlike ? shownChanged : listsChanged) = true; };
    if (out.whole) {
        reaches(journalsShowAlike(m_journalEntries, *out.whole, moment, zone));
        m_journalEntries = std::move(*out.whole);
    }
    for (auto it = out.changed.cbegin(); it != out.changed.cend(); ++it) {
        const auto found = m_journalEntries.constFind(it.key());
        if (found != m_journalEntries.cend() && *found == *it)
            continue;
        reaches(entriesShowAlike(found != m_journalEntries.cend() ? &*found : nullptr, &*it, moment, zone));
        m_journalEntries.insert(it.key(), *it);
    }
    for (const QString &key : std::as_const(out.removed)) {
        const auto found = m_journalEntries.constFind(key);
        if (found == m_journalEntries.cend())
            continue;
        reaches(entriesShowAlike(&*found, nullptr, moment, zone));
        m_journalEntries.erase(found);
    }

    using Status = JournalSaveResult::Status;
    const QList<Pending> saved = std::exchange(m_saving, {});
    const auto grantOf = [&](const QString &key) {
        for (const Pending &p : saved) {
            if (p.grant.journalKey() == key)
                return p.grant.id();
        }
        return m_grantIDs.value(key);
    };
    QSet<QString> refusedKeys;
    bool changeTooLarge = false;
    if (out.saveTried) {
        const JournalSaveResult &result = out.save;
        const bool written = SaveOutcome{result.status, {}, {}, {}}.written();
        // Refused for size: said at the note's field, or in the error line.
        for (const auto &[key, hadNote] : result.refused) {
            refusedKeys.insert(key);
            if (hadNote) {
                setNoteRefusal(grantOf(key), QStringLiteral("This note is too long to save: the journal holds at most "
                                                            "%1 of notes in all. The note saved before is kept.")
                                                 .arg(mostHeld()));
            } else {
                changeTooLarge = true;
            }
        }
        for (auto it = result.merged.cbegin(); it != result.merged.cend(); ++it)
            setMergedNote(grantOf(it.key()));
        if (written) {
            for (const Pending &p : saved) {
                if (!p.edit.note || refusedKeys.contains(p.grant.journalKey()))
                    continue;
                // A note of the refused grant saved since: the refusal no longer holds.
                if (m_noteRefusal && p.grant.id() == m_refusedNoteGrantID)
                    setNoteRefusal(QString(), std::nullopt);
                // Saved with nothing of another copy's laid in, here or by
                // the store: the notice is past.
                if (p.grant.id() == m_mergedNoteGrantID && !result.merged.contains(p.grant.journalKey()) && !p.laidIn)
                    forgetMergedNote();
            }
        }

        switch (result.status) {
        case Status::saved:
        case Status::movedAside:
            m_saveError = movedAsideSentence(out);
            break;
        case Status::notDurable:
            m_saveError = result.error;
            break;
        case Status::busy:
            m_saveError = QStringLiteral("Journal save waiting: another program holds \"%1\". Your changes are kept "
                                         "and saved as soon as it lets go.")
                              .arg(m_facts.fileURL + QStringLiteral(".lock"));
            break;
        case Status::failed:
        case Status::overLimit:
        case Status::refused:
            m_saveError = QStringLiteral("Journal save failed: ") + result.error;
            break;
        }
        if (changeTooLarge && written)
            m_saveError = QStringLiteral("Journal save failed: the journal holds at most %1 of notes in all, so the "
                                         "change was not saved.")
                              .arg(mostHeld());
        // The save read the file: a failure to read it before no longer holds.
        if (written && !m_saveError)
            m_loadError.reset();
        SaveOutcome outcome;
        outcome.status = result.status;
        m_retry.after(outcome);
        // Nothing written: the batch goes back to the queue, before what was
        // typed since, and waits for the retry.
        if (outcome.kept()) {
            m_pendingKeptOnly = m_pending.isEmpty();
            QList<Pending> queue = saved;
            for (const Pending &later : std::as_const(m_pending))
                joinPending(queue, later);
            m_pending = std::move(queue);
        }
    }
    if (out.loadTried)
        m_loadError = out.loadError;

    // Typed over a note the file no longer holds: laid into the one it holds.
    rebasePending(refusedKeys);
    // What this copy shows of the entries it still has to save.
    QSet<QString> keys;
    for (const Pending &p : saved)
        keys.insert(p.grant.journalKey());
    for (const Pending &p : std::as_const(m_pending))
        keys.insert(p.grant.journalKey());
    if (m_facts.readOnly)
        keys.clear();
    for (const QString &key : std::as_const(keys)) {
        const auto before = m_shownEdits.constFind(key);
        const std::optional<JournalEntry> was = before != m_shownEdits.cend() ? std::optional(*before) : std::nullopt;
        showPending(key);
        const auto after = m_shownEdits.constFind(key);
        const std::optional<JournalEntry> is = after != m_shownEdits.cend() ? std::optional(*after) : std::nullopt;
        if (was != is)
            shownChanged = true;
    }

    updateJournalError();
    if (listsChanged)
        emit journalEntriesChanged();
    else if (shownChanged)
        emit shownEntryChanged();
    watchFile();
    startNext();
}

void Journal::joinPending(QList<Pending> &queue, const Pending &later)
{
    const QString key = later.grant.journalKey();
    auto same = std::find_if(queue.begin(), queue.end(), [&key](const Pending &p) { return p.grant.journalKey() == key; });
    if (same == queue.end()) {
        queue.append(later);
        return;
    }
    same->grant = later.grant;
    same->edit.add(later.edit);
    same->laidIn = same->laidIn || later.laidIn;
}

std::optional<QString> Journal::movedAsideSentence(const Outcome &out)
{
    // A journal that could not be loaded was moved aside before a write:
    // said for the rest of the session, so it is not lost unnoticed.
    if (!out.movedTo)
        return std::nullopt;
    if (!out.movedNotAFile.isEmpty()) {
        // No journal was there to lose: said so, not as a failed load.
        const QString &what = out.movedNotAFile;
        return QStringLiteral("%1 stood where the journal is kept. It was not a file, so it was moved aside as \"%2\" "
                              "and the journal was written in its place: no note was lost.")
            .arg(what.left(1).toUpper() + what.mid(1), *out.movedTo);
    }
    return QStringLiteral("Journal load failed: the unreadable journal was kept as \"%1\" and a new journal was "
                          "started.")
        .arg(*out.movedTo);
}

void Journal::showPending(const QString &key)
{
    const auto pending = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                      [&key](const Pending &p) { return p.grant.journalKey() == key; });
    if (pending == m_pending.cend()) {
        m_shownEdits.remove(key);
        return;
    }
    const auto stored = m_journalEntries.constFind(key);
    const QDateTime stamp = storedForm(now());
    JournalEntry shown = pending->edit.appliedTo(stored != m_journalEntries.cend() ? *stored
                                                                                 : JournalEntry::placeholder(key, stamp));
    shown.updatedAt = stamp;
    m_shownEdits.insert(key, shown);
}

void Journal::watchFile()
{
    if (!m_watcher)
        return;
    const QString &file = m_facts.fileURL;
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!m_watcher->directories().contains(folder) && QFileInfo::exists(folder))
        m_watcher->addPath(folder);
    if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
}

void Journal::setReviewDateRefusal(const QString &grantID, const QString &reviewDate)
{
    if (m_reviewDateRefusedGrantID == grantID && m_reviewDateRefusal == reviewDate)
        return;
    m_reviewDateRefusedGrantID = grantID;
    m_reviewDateRefusal = reviewDate;
    emit reviewDateRefusalChanged();
}

void Journal::updateNote(const QString &note, const QString &grantID)
{
    const auto grant = m_sources.grants->displayedGrant(grantID);
    if (!grant)
        return;
    JournalEdit change{note, std::nullopt, ReviewDateEdit::leave()};
    // Typed over what this copy shows: another copy's note saved since is kept.
    change.noteShown = entry(*grant).note;
    edit(*grant, change);
}

int Journal::caretAfter(const QString &before, int position, const QString &after) const
{
    return int(TextMerge::carryCaret(before, position, after));
}

QString Journal::mostHeld() const
{
    return QLocale::c().formattedDataSize(m_facts.maxFileBytes, 0, QLocale::DataSizeTraditionalFormat);
}

void Journal::updateStatus(JournalStatus status, const QString &grantID)
{
    const auto grant = m_sources.grants->displayedGrant(grantID);
    if (!allJournalStatuses().contains(status) || !grant)
        return;
    JournalEdit change{std::nullopt, status, ReviewDateEdit::leave()};
    // Calendar days in the user's zone: the same time of day, also across a
    // daylight-saving change. Set only if the entry, as the file holds it
    // when saved, has no date: another copy's date is kept.
    if (status == JournalStatus::reviewLater)
        change.defaultReviewDate = storedForm(now().toTimeZone(calendarZone()).addDays(reviewLaterDays));
    edit(*grant, change);
}

void Journal::updateReviewDate(const QDateTime &date, const QString &grantID)
{
    if (!date.isValid())
        return;
    const auto grant = m_sources.grants->displayedGrant(grantID);
    if (!grant)
        return;
    const JournalEdit change{std::nullopt, JournalStatus::reviewLater, ReviewDateEdit::set(storedForm(date))};
    edit(*grant, change);
}

void Journal::edit(const Grant &grant, const JournalEdit &change)
{
    // Refused where it was given, as the store would refuse it: a value the
    // file cannot hold is never kept for a later save, where it would fail
    // every save after it.
    if (const auto refused = m_facts.refusal(change)) {
        setReviewDateRefusal(grant.id(), *refused);
        return;
    }
    setReviewDateRefusal(QString(), QString());
    if (m_facts.readOnly) {
        editInMemory(grant, change);
        return;
    }
    const QString key = grant.journalKey();
    m_grantIDs.insert(key, grant.id());
    m_pendingKeptOnly = false;
    joinPending(m_pending, {grant, change, false});
    // Shown at once, over what is shown now (an edit being saved included).
    const QDateTime stamp = storedForm(now());
    const JournalEntry before = entry(grant);
    JournalEntry shown = change.appliedTo(before);
    shown.updatedAt = stamp;
    m_shownEdits.insert(key, shown);
    emit shownEntryChanged();
    startNext();
}

// A store that keeps nothing (screenshot mode's): the edit lives in memory.
void Journal::editInMemory(const Grant &grant, const JournalEdit &change)
{
    const QString key = grant.journalKey();
    const QDateTime stamp = storedForm(now());
    const auto existing = m_journalEntries.constFind(key);
    JournalEntry changed =
        change.appliedTo(existing != m_journalEntries.constEnd() ? *existing : JournalEntry::placeholder(key, stamp));
    changed.updatedAt = stamp;
    m_journalEntries.insert(key, changed);
    emit journalEntriesChanged();
    m_saveError.reset();
    updateJournalError();
}

} // namespace qm
