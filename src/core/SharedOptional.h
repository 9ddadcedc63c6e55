#pragma once

#include <memory>
#include <optional>

namespace qm {

// An optional value that copies share instead of each holding its own: a
// grant's rarely present parts cost a pointer in every copy of the grant.
// Compared by value, as std::optional is; never changed in place, so a
// shared value cannot change under another holder.
template <typename T>
class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    SharedOptional(const std::optional<T> &value)
    {
        if (value)
            m_value = std::make_shared<const T>(*value);
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return bool(m_value); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    void reset() { m_value.reset(); }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        return a.m_value == b.m_value || (a.m_value && b.m_value && *a.m_value == *b.m_value);
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_value; }
    friend bool operator==(const SharedOptional &a, const std::optional<T> &b)
    {
        return a.has_value() == b.has_value() && (!b || *a.m_value == *b);
    }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace qm
