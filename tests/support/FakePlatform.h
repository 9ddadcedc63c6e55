/*
 * Supplies fixed folders and a fixed identifier-to-path table in place of the real platform
 * lookups. Both fakes take their answers at construction and do not change them afterwards.
 */
#pragma once

#include "AppRegistry.h"
#include "Paths.h"

#include <QHash>
#include <QString>

#include <atomic>

namespace qm::test {

class FakePaths final : public Paths {
public:
    FakePaths(QString home, QString applicationSupport)
        : m_home(std::move(home)), m_support(std::move(applicationSupport)) {}
    QString homeDirectory() const override { return m_home; }
    QString applicationSupportDirectory() const override { return m_support; }

private:
    QString m_home;
    QString m_support;
};

// Answers from a fixed table and counts its lookups.
class FakeAppRegistry final : public AppRegistry {
public:
    explicit FakeAppRegistry(QHash<QString, QString> apps = {}) : m_apps(std::move(apps)) {}
    std::optional<QString> applicationPath(const QString &identifier) const override
    {
        // Counted before the search, so misses count as well as hits.
        ++lookups;
        if (const auto it = m_apps.constFind(identifier); it != m_apps.constEnd())
            return *it;
        return std::nullopt;
    }
    // Mutable so that the const lookup can count, and atomic so that lookups from several threads
    // are not lost.
    mutable std::atomic<int> lookups{0};

private:
    QHash<QString, QString> m_apps;
};

} // namespace qm::test
