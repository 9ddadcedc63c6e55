#pragma once

#include <functional>
#include <memory>

#include "ExtensionGroup.h"
#include "ExtensionGroupDetail.h"
#include "ExtensionGroupListModel.h"
#include "ExtensionGrouping.h"
#include "InstalledExtension.h"

#include <QList>
#include "KeyedListModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace qm {

class TaskRunner;


// The extensions the last extension scan found, as the Extensions pane
// shows them: grouped by type or by app, one group picked, and that group's
// detail. The list and the detail follow every change of the three.
class Extensions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString extensionGrouping READ extensionGroupingRaw WRITE setExtensionGroupingRaw NOTIFY extensionGroupingChanged)
    Q_PROPERTY(QVariant selectedExtensionGroupID READ selectedExtensionGroupIDVariant WRITE setSelectedExtensionGroupIDVariant NOTIFY selectedExtensionGroupIDChanged)
    Q_PROPERTY(int extensionCount READ extensionCount NOTIFY extensionsChanged)
    // The first extension scan has answered: until then an empty list says
    // the extensions are still being looked for, not that there are none.
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    // "1 extension", "2 extensions".
    Q_PROPERTY(QString extensionCountText READ extensionCountText NOTIFY extensionsChanged)
    // The extension list reads the groups through this list model, which
    // resets only when the groups change.
    Q_PROPERTY(qm::KeyedListModel *extensionGroupModel READ extensionGroupModelObject CONSTANT)
    Q_PROPERTY(QVariant selectedExtensionGroup READ selectedExtensionGroupVariant NOTIFY extensionGroupsChanged)
    // The detail pane's group: header, count heading and members.
    Q_PROPERTY(qm::ExtensionGroupDetail *extensionDetail READ extensionDetail CONSTANT)

public:
    using Scan = std::function<QList<InstalledExtension>()>;

    // Without a runner (extensions turned off), nothing is ever scanned, and
    // nothing is waited for.
    explicit Extensions(std::shared_ptr<TaskRunner> runner = {}, Scan scan = {}, QObject *parent = nullptr);

    // Scans the extensions at this priority, unless a scan still runs: one
    // slow scan is never queued behind another.
    void startScan(int priority);

    const QList<InstalledExtension> &extensions() const { return m_extensions; }
    int extensionCount() const { return int(m_extensions.size()); }
    bool hasScanned() const { return m_hasScanned; }
    QString extensionCountText() const;
    ExtensionGrouping extensionGrouping() const { return m_extensionGrouping; }
    void setExtensionGrouping(ExtensionGrouping grouping);
    const std::optional<QString> &selectedExtensionGroupID() const { return m_selectedExtensionGroupID; }
    void setSelectedExtensionGroupID(const std::optional<QString> &id);

    QList<ExtensionGroup> extensionGroups() const;
    std::optional<ExtensionGroup> selectedExtensionGroup() const;
    ExtensionGroupListModel *extensionGroupModel() const { return m_extensionGroupModel; }
    ExtensionGroupDetail *extensionDetail() const { return m_extensionDetail; }

signals:
    void extensionsChanged();
    void hasScannedChanged();
    void extensionGroupingChanged();
    void selectedExtensionGroupIDChanged();
    void extensionGroupsChanged();

private:
    // What a scan found.
    void setExtensions(const QList<InstalledExtension> &extensions);
    void updateExtensionGroups();
    QString extensionGroupingRaw() const { return extensionGroupingRawValue(m_extensionGrouping); }
    void setExtensionGroupingRaw(const QString &raw);
    QVariant selectedExtensionGroupIDVariant() const;
    void setSelectedExtensionGroupIDVariant(const QVariant &value);
    QVariant selectedExtensionGroupVariant() const;
    KeyedListModel *extensionGroupModelObject() const;

    std::shared_ptr<TaskRunner> m_runner;
    Scan m_scan;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    QList<InstalledExtension> m_extensions;
    ExtensionGrouping m_extensionGrouping = ExtensionGrouping::byExtension;
    std::optional<QString> m_selectedExtensionGroupID;
    ExtensionGroupListModel *m_extensionGroupModel = nullptr;
    ExtensionGroupDetail *m_extensionDetail = nullptr;
};

} // namespace qm
