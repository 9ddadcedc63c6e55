#pragma once

#include <QDateTime>

#include <optional>

namespace qm {

// What an edit does to an entry's review date: leaves it as it is, clears
// it, or sets it to a date.
class ReviewDateEdit {
public:
    ReviewDateEdit() = default;
    static ReviewDateEdit leave() { return ReviewDateEdit(); }
    static ReviewDateEdit clear() { return ReviewDateEdit(std::optional<QDateTime>()); }
    static ReviewDateEdit set(const QDateTime &date) { return ReviewDateEdit(std::optional<QDateTime>(date)); }

    // Clears or sets the date.
    bool changes() const { return m_change.has_value(); }
    // The date set; none when it is cleared or left.
    std::optional<QDateTime> date() const { return m_change ? *m_change : std::nullopt; }

    bool operator==(const ReviewDateEdit &) const = default;

private:
    explicit ReviewDateEdit(const std::optional<QDateTime> &change) : m_change(change) {}

    std::optional<std::optional<QDateTime>> m_change;
};

} // namespace qm
