#pragma once

#include "JournalStatus.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace qm {

// The user's record about one grant, keyed by the grant's journal key.
struct JournalEntry {
    QString key;
    QString note;
    JournalStatus status = JournalStatus::unknown;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> reviewDate;

    // A record with the defaults the editor starts from: empty note, status
    // unknown, created and updated now, no review date.
    static JournalEntry placeholder(const QString &key, const QDateTime &now = QDateTime::currentDateTimeUtc());

    const QString &id() const { return key; }

    // Status "review later" and a review date whose day, in the given time
    // zone, is today or earlier. The time of day does not count.
    bool isReviewDue(const QDateTime &asOf = QDateTime::currentDateTimeUtc(),
                     const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    bool operator==(const JournalEntry &) const = default;
};

} // namespace qm
