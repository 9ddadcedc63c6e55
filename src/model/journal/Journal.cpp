#include "Journal.h"

#include "GrantLookup.h"

#include "JournalStore.h"
#include "QmlValues.h"
#include "RowContext.h"
#include "StoreError.h"
#include "TaskRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <mutex>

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
    // Something was to be saved; then why it was not, or what to say of it.
    bool saveTried = false;
    std::optional<QString> saveError;
    bool busy = false;
    // Edits not tried because the lock was held: tried again later.
    QList<Pending> notTried;
    // Edits the journal cannot hold, given up: their keys, and whether a note was in them.
    QList<std::pair<QString, bool>> tooLarge;
    // Notes kept after another copy's note: the note each key got, and the note typed.
    QMap<QString, QString> merged;
    // The store kept edits it could not write.
    bool unsaved = false;
    bool loadTried = false;
    std::optional<QString> loadError;
};

// The store's side, used on the journal's thread only: the store, and the
// records last handed back, so that only what differs goes back.
struct Journal::Worker {
    std::shared_ptr<JournalStore> store;
    QMap<QString, JournalEntry> sent;

    // More changes than this go back as a whole copy, made here.
    static constexpr qsizetype wholeAbove = 2000;

    void handOver(Outcome &out, const QStringList &touched)
    {
        const QMap<QString, JournalEntry> &now = store->entries();
        if (!sent.isSharedWith(now)) {
            auto a = sent.cbegin();
            auto b = now.cbegin();
            while (a != sent.cend() || b != now.cend()) {
                if (b == now.cend() || (a != sent.cend() && a.key() < b.key())) {
                    out.removed.append(a.key());
                    ++a;
                } else if (a == sent.cend() || b.key() < a.key()) {
                    out.changed.insert(b.key(), *b);
                    ++b;
                } else {
                    if (!(*a == *b))
                        out.changed.insert(b.key(), *b);
                    ++a;
                    ++b;
                }
                if (out.changed.size() + out.removed.size() > wholeAbove)
                    break;
            }
            if (out.changed.size() + out.removed.size() > wholeAbove) {
                out.changed.clear();
                out.removed.clear();
                QMap<QString, JournalEntry> copy = now;
                // Copied here, so the GUI thread changes its own without a copy there.
                copy.detach();
                out.whole = std::move(copy);
            }
            sent = now;
        }
        // What was tried goes back as the store holds it, whatever the window showed.
        if (!out.whole) {
            for (const QString &key : touched) {
                const auto found = now.constFind(key);
                if (found != now.cend())
                    out.changed.insert(key, *found);
                else if (!out.removed.contains(key))
                    out.removed.append(key);
            }
        }
    }

    Outcome load(bool always)
    {
        Outcome out;
        out.loadTried = true;
        try {
            if (always)
                store->load();
            else
                store->loadIfChanged();
        } catch (const std::exception &error) {
            out.loadError = QStringLiteral("Journal load failed: ") + describe(error);
        }
        out.unsaved = store->hasUnsaved();
        handOver(out, {});
        return out;
    }

    enum class Tried { saved, notDurable, busy, tooLarge, failed };

    Tried attempt(Outcome &out, const std::function<void()> &save)
    {
        try {
            save();
        } catch (const StoreError &error) {
            if (error.kind() == StoreError::Kind::busy) {
                out.saveError = QStringLiteral("Journal save waiting: another program holds \"%1\". Your changes "
                                               "are kept and saved as soon as it lets go.")
                                    .arg(store->fileURL() + QStringLiteral(".lock"));
                return Tried::busy;
            }
            if (error.kind() == StoreError::Kind::tooLarge || error.errorCode() == EFBIG)
                return Tried::tooLarge;
            if (error.kind() == StoreError::Kind::notDurable) {
                // Written, though not yet sure to survive a power cut: saved, and said.
                out.saveError = error.description();
                return Tried::notDurable;
            }
            out.saveError = QStringLiteral("Journal save failed: ") + describe(error);
            return Tried::failed;
        } catch (const std::exception &error) {
            out.saveError = QStringLiteral("Journal save failed: ") + describe(error);
            return Tried::failed;
        }
        return Tried::saved;
    }

    Outcome save(const QList<Pending> &batch)
    {
        Outcome out;
        out.saveTried = true;
        QStringList touched;
        bool failed = false;
        bool durable = true;
        const auto note = [&](Tried tried) {
            failed = failed || tried == Tried::failed;
            durable = durable && tried != Tried::notDurable;
            for (auto it = store->mergedNotes().cbegin(); it != store->mergedNotes().cend(); ++it)
                out.merged.insert(it.key(), *it);
        };
        // Edits an earlier save could not write go first, on their own: one
        // the journal cannot hold is refused alone, never a later edit for it.
        if (store->hasUnsaved()) {
            const QStringList keys = store->unsavedKeys();
            touched += keys;
            QList<std::pair<QString, bool>> withNotes;
            for (const QString &key : keys)
                withNotes.append({key, store->unsavedNote(key)});
            const Tried tried = attempt(out, [this] { store->save(); });
            if (tried == Tried::busy) {
                out.busy = true;
                out.notTried = batch;
                out.unsaved = true;
                handOver(out, touched);
                return out;
            }
            if (tried == Tried::tooLarge) {
                out.tooLarge += withNotes;
                store->dropUnsaved();
            }
            note(tried);
        }
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const Pending &pending = batch.at(i);
            const QString key = pending.grant.journalKey();
            touched.append(key);
            const Tried tried = attempt(out, [&] { store->edit(pending.grant, pending.edit); });
            if (tried == Tried::busy) {
                out.busy = true;
                out.notTried = batch.mid(i + 1);
                break;
            }
            if (tried == Tried::tooLarge)
                out.tooLarge.append({key, pending.edit.note.has_value()});
            note(tried);
        }
        if (!out.busy && !failed && durable) {
            // A journal that could not be loaded was moved aside before this
            // write; say where for the rest of the session, so it is not lost unnoticed.
            if (const auto &movedTo = store->unreadableFileMovedTo(); movedTo && !store->movedAsideNotAFile().isEmpty()) {
                // No journal was there to lose: said so, not as a failed load.
                const QString what = store->movedAsideNotAFile();
                out.saveError = QStringLiteral("%1 stood where the journal is kept. It was not a file, so it was moved "
                                               "aside as \"%2\" and the journal was written in its place: no note "
                                               "was lost.")
                                    .arg(what.left(1).toUpper() + what.mid(1), *movedTo);
            } else if (movedTo) {
                out.saveError = QStringLiteral("Journal load failed: the unreadable journal was kept as \"%1\" and a "
                                               "new journal was started.")
                                    .arg(*movedTo);
            } else {
                out.saveError.reset();
            }
        }
        out.unsaved = store->hasUnsaved();
        handOver(out, touched);
        return out;
    }
};

Journal::Journal(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_worker(std::make_shared<Worker>())
{
    m_worker->store = m_sources.store;
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(lockRetryMs);
    connect(m_retry, &QTimer::timeout, this, &Journal::startNext);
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

void Journal::load()
{
    // A store that keeps nothing (screenshot mode's) is read here, at once.
    if (m_sources.store->isReadOnly()) {
        try {
            m_sources.store->load();
            m_journalEntries = m_sources.store->entries();
            m_shownEdits.clear();
            emit journalEntriesChanged();
            m_loadError.reset();
        } catch (const std::exception &error) {
            m_loadError = QStringLiteral("Journal load failed: ") + describe(error);
        }
        updateJournalError();
        return;
    }
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Journal::reloadIfChanged);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Journal::reloadIfChanged);
    }
    m_loadWanted = true;
    startNext();
}

void Journal::reloadIfChanged()
{
    if (m_sources.store->isReadOnly() || !m_watcher)
        return;
    m_reloadWanted = true;
    startNext();
}

bool Journal::isSaved() const
{
    return !m_running && m_pending.isEmpty() && !m_storeHasUnsaved;
}

void Journal::finishSaving(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    m_retry->stop();
    while (!isSaved() && !deadline.hasExpired()) {
        if (!m_running) {
            // Tried again at once, not a second later.
            m_retry->stop();
            startNext();
            // Nothing left that a save could write now (a failure other than the lock's).
            if (!m_running)
                break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

void Journal::startNext()
{
    if (m_running)
        return;
    if ((!m_pending.isEmpty() || (m_storeHasUnsaved && m_waitingForLock)) && !m_retry->isActive()) {
        m_saving = std::exchange(m_pending, {});
        run([worker = m_worker, batch = m_saving] { return worker->save(batch); });
        return;
    }
    if (m_loadWanted || m_reloadWanted) {
        const bool always = std::exchange(m_loadWanted, false);
        m_reloadWanted = false;
        run([worker = m_worker, always] { return worker->load(always); });
    }
}

void Journal::run(std::function<Outcome()> work)
{
    m_running = true;
    if (!m_sources.runner) {
        handBack(work());
        return;
    }
    // Handed back once: by the call posted to this thread, or here when the
    // runner ran the task before returning (a runner on this thread).
    struct Box {
        std::mutex mutex;
        std::optional<Outcome> outcome;
    };
    auto box = std::make_shared<Box>();
    const auto take = [box]() -> std::optional<Outcome> {
        const std::lock_guard lock(box->mutex);
        return std::exchange(box->outcome, std::nullopt);
    };
    QPointer<Journal> weak(this);
    m_sources.runner->run(TaskRunner::Priority::userInitiated, [box, work = std::move(work), weak, take] {
        Outcome outcome = work();
        {
            const std::lock_guard lock(box->mutex);
            box->outcome = std::move(outcome);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, take] {
                if (!weak)
                    return;
                if (auto outcome = take())
                    weak->handBack(std::move(*outcome));
            },
            Qt::QueuedConnection);
    });
    if (auto outcome = take())
        handBack(std::move(*outcome));
}

void Journal::handBack(Outcome out)
{
    m_running = false;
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

    const QList<Pending> saved = std::exchange(m_saving, {});
    // Not tried for the lock: first again, with what was typed since laid over them.
    if (!out.notTried.isEmpty()) {
        QList<Pending> queue = out.notTried;
        for (const Pending &later : std::as_const(m_pending)) {
            auto same = std::find_if(queue.begin(), queue.end(), [&](const Pending &p) {
                return p.grant.journalKey() == later.grant.journalKey();
            });
            if (same != queue.end())
                same->edit.add(later.edit);
            else
                queue.append(later);
        }
        m_pending = std::move(queue);
    }
    // A note kept after another copy's: what was typed since follows that note too.
    for (auto it = out.merged.cbegin(); it != out.merged.cend(); ++it) {
        QString typed;
        QString grantID;
        for (const Pending &p : saved) {
            if (p.grant.journalKey() == it.key() && p.edit.note) {
                typed = *p.edit.note;
                grantID = p.grant.id();
            }
        }
        const QString before = it->endsWith(typed) ? it->chopped(typed.size()) : *it + QStringLiteral("\n\n");
        for (Pending &p : m_pending) {
            if (p.grant.journalKey() == it.key() && p.edit.note) {
                p.edit.note = before + *p.edit.note;
                p.edit.noteShown = *it;
            }
        }
        if (!grantID.isEmpty() && m_mergedNoteGrantID != grantID) {
            m_mergedNoteGrantID = grantID;
            emit noteMergedChanged();
        }
    }
    // Refused for size: said at the note's field, or in the error line.
    bool changeTooLarge = false;
    for (const auto &[key, hadNote] : std::as_const(out.tooLarge)) {
        QString grantID;
        for (const Pending &p : saved) {
            if (p.grant.journalKey() == key)
                grantID = p.grant.id();
        }
        if (grantID.isEmpty())
            grantID = m_grantIDs.value(key);
        if (hadNote) {
            setNoteRefusal(grantID, QStringLiteral("This note is too long to save: the journal holds at most %1 of "
                                                   "notes in all. The note saved before is kept.")
                                        .arg(mostHeld()));
        } else {
            changeTooLarge = true;
        }
    }
    if (out.tooLarge.isEmpty() && !out.busy && m_noteRefusal) {
        // A note of the refused grant saved since: the refusal no longer holds.
        for (const Pending &p : saved) {
            if (p.edit.note && p.grant.id() == m_refusedNoteGrantID)
                setNoteRefusal(QString(), std::nullopt);
        }
    }

    // What this copy shows of the entries it still has to save.
    QSet<QString> keys;
    for (const Pending &p : saved)
        keys.insert(p.grant.journalKey());
    for (const Pending &p : std::as_const(m_pending))
        keys.insert(p.grant.journalKey());
    for (const QString &key : std::as_const(keys)) {
        const auto before = m_shownEdits.constFind(key);
        const std::optional<JournalEntry> was = before != m_shownEdits.cend() ? std::optional(*before) : std::nullopt;
        showPending(key);
        const auto after = m_shownEdits.constFind(key);
        const std::optional<JournalEntry> is = after != m_shownEdits.cend() ? std::optional(*after) : std::nullopt;
        if (was != is)
            shownChanged = true;
    }

    if (out.loadTried)
        m_loadError = out.loadError;
    if (out.saveTried) {
        m_saveError = out.saveError;
        if (changeTooLarge && !out.busy)
            m_saveError = QStringLiteral("Journal save failed: the journal holds at most %1 of notes in all, so the "
                                         "change was not saved.")
                              .arg(mostHeld());
        // The save read the file: a failure to read it before no longer holds.
        if (!out.busy && !m_saveError)
            m_loadError.reset();
        m_storeHasUnsaved = out.unsaved;
        m_waitingForLock = out.busy;
    } else {
        m_storeHasUnsaved = out.unsaved;
    }
    updateJournalError();
    if (listsChanged)
        emit journalEntriesChanged();
    else if (shownChanged)
        emit shownEntryChanged();
    watchFile();
    if (out.busy)
        m_retry->start();
    startNext();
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
    const QString file = m_sources.store->fileURL();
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

QString Journal::mostHeld() const
{
    return QLocale::c().formattedDataSize(m_sources.store->maxFileBytes(), 0, QLocale::DataSizeTraditionalFormat);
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
    if (const auto refused = m_sources.store->refusal(change)) {
        setReviewDateRefusal(grant.id(), *refused);
        return;
    }
    setReviewDateRefusal(QString(), QString());
    if (m_sources.store->isReadOnly()) {
        editInMemory(grant, change);
        return;
    }
    const QString key = grant.journalKey();
    m_grantIDs.insert(key, grant.id());
    auto same = std::find_if(m_pending.begin(), m_pending.end(),
                             [&key](const Pending &p) { return p.grant.journalKey() == key; });
    if (same != m_pending.end())
        same->edit.add(change);
    else
        m_pending.append({grant, change});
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
