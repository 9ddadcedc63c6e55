#pragma once

#include <QByteArray>
#include <QString>

namespace qm::test {

// Sets the C library's locale (every category) for as long as it lives, as a
// user's session sets it (LC_ALL=de_DE.UTF-8), and puts the one before back.
// A locale the machine has not generated is built from its locale sources
// (the `locales` package) with `localedef` into a folder of the test's own.
class ScopedLocale {
public:
    explicit ScopedLocale(const QByteArray &name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

    bool isSet() const { return m_failure.isEmpty(); }
    // Why the locale could not be set; empty when it is.
    QString failure() const { return m_failure; }

private:
    QByteArray m_before;
    QString m_failure;
};

} // namespace qm::test
