#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace qm {

// The cells of one `access` row that a grant keeps only to show them, typed
// as read, so that a scan makes no text for them. A NULL cell is absent.
// Every grant of a privacy database keeps one: the numbers are held packed,
// a bit each telling which are present.
class TccCells {
public:
    TccCells(std::optional<std::int64_t> allowed, std::optional<std::int64_t> authValue,
             std::optional<std::int64_t> authVersion, std::optional<std::int64_t> flags,
             std::optional<std::int64_t> indirectObjectIdentifierType,
             std::optional<std::int64_t> lastModified, // seconds since 1970, as stored
             std::optional<QString> indirectObjectIdentifier)
        : m_indirectObjectIdentifier(std::move(indirectObjectIdentifier))
    {
        const std::array<std::optional<std::int64_t>, 6> numbers{allowed,      authValue,
                                                                  authVersion,  flags,
                                                                  indirectObjectIdentifierType, lastModified};
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i]) {
                m_numbers[i] = *numbers[i];
                m_present |= std::uint8_t(1U << i);
            }
        }
    }

    std::optional<std::int64_t> allowed() const { return number(0); }
    std::optional<std::int64_t> authValue() const { return number(1); }
    std::optional<std::int64_t> authVersion() const { return number(2); }
    std::optional<std::int64_t> flags() const { return number(3); }
    std::optional<std::int64_t> indirectObjectIdentifierType() const { return number(4); }
    std::optional<std::int64_t> lastModified() const { return number(5); }
    const std::optional<QString> &indirectObjectIdentifier() const { return m_indirectObjectIdentifier; }

    // An absent number is held as 0, so equal cells compare equal member by member.
    bool operator==(const TccCells &) const = default;

private:
    std::optional<std::int64_t> number(std::size_t i) const
    {
        if (m_present & (1U << i))
            return m_numbers[i];
        return std::nullopt;
    }

    std::array<std::int64_t, 6> m_numbers{};
    std::uint8_t m_present = 0;
    std::optional<QString> m_indirectObjectIdentifier;
};

} // namespace qm
