#pragma once

#include "UserDefaults.h"

#include <QVariantMap>

#include <memory>

namespace qm {

// The settings as screenshot mode reads them: the user's own values, some
// of them replaced for the run (see DemoScreenshotData::useIn). Read-only:
// every write is dropped, so the user's settings stay as they were.
class ScreenshotDefaults final : public UserDefaults {
public:
    // `replaced`: values by key as a property list holds them (a Boolean,
    // bytes, a list of texts).
    ScreenshotDefaults(std::shared_ptr<const UserDefaults> user, QVariantMap replaced);

    bool boolForKey(const QString &key) const override;
    std::optional<QByteArray> dataForKey(const QString &key) const override;
    std::optional<QVariantList> arrayForKey(const QString &key) const override;
    std::optional<QStringList> stringArrayForKey(const QString &key) const override;

    std::optional<QString> setBool(const QString &, bool) override { return std::nullopt; }
    std::optional<QString> setData(const QString &, const QByteArray &) override { return std::nullopt; }
    std::optional<QString> setStringArray(const QString &, const QStringList &) override { return std::nullopt; }
    std::optional<QString> update(const QString &, const ValueChange &) override { return std::nullopt; }

private:
    std::shared_ptr<const UserDefaults> m_user;
    QVariantMap m_replaced;
};

} // namespace qm
