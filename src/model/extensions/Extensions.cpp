/*
 * Keeps the scanned extensions, the grouping and the picked group id, and derives the list model
 * and the detail pane from them. A change to any of the three emits its signal, which leads to
 * updateExtensionGroups, the one place that refills both. A scan runs through the task runner and
 * its result enters by setExtensions like any other list.
 */
#include "Extensions.h"

#include "CountText.h"

#include "ExtensionGroupDetail.h"
#include "ExtensionGroupListModel.h"
#include "ExtensionGroups.h"
#include "QmlValues.h"
#include "TaskRunner.h"

#include <utility>

namespace qm {

Extensions::Extensions(std::shared_ptr<TaskRunner> runner, Scan scan, QObject *parent)
    : QObject(parent), m_runner(std::move(runner)), m_scan(std::move(scan)), m_extensionGroupModel(new ExtensionGroupListModel(this)),
      m_extensionDetail(new ExtensionGroupDetail(this))
{
    // Without a runner or a scan, startScan returns at once and would never raise this flag, so it
    // starts out true.
    m_hasScanned = !m_runner || !m_scan;
    connect(this, &Extensions::extensionsChanged, this, &Extensions::updateExtensionGroups);
    connect(this, &Extensions::extensionGroupingChanged, this, &Extensions::updateExtensionGroups);
    connect(this, &Extensions::selectedExtensionGroupIDChanged, this, &Extensions::updateExtensionGroups);
}

QString Extensions::extensionCountText() const
{
    return CountText::of(m_extensions.size(), QStringLiteral("extension"));
}

void Extensions::setExtensions(const QList<InstalledExtension> &extensions)
{
    assignAndNotify(this, m_extensions, extensions, &Extensions::extensionsChanged);
}

void Extensions::setExtensionGrouping(ExtensionGrouping grouping)
{
    if (m_extensionGrouping == grouping)
        return;
    m_extensionGrouping = grouping;
    // Groups are remade during this emit, while the old pick is still set. A pick such as
    // "type|Finder" matches no app group, so the detail already shows the first one.
    emit extensionGroupingChanged();
    // A new grouping of the listed extensions starts at its first group;
    // with none listed, a stored pick is kept.
    if (!m_extensions.isEmpty())
        setSelectedExtensionGroupID(std::nullopt);
}

// Text that names no grouping is ignored and the present one stays.
void Extensions::setExtensionGroupingRaw(const QString &raw)
{
    if (const auto grouping = extensionGroupingFromRawValue(raw))
        setExtensionGrouping(*grouping);
}

void Extensions::setSelectedExtensionGroupID(const std::optional<QString> &id)
{
    assignAndNotify(this, m_selectedExtensionGroupID, id, &Extensions::selectedExtensionGroupIDChanged);
}

QVariant Extensions::selectedExtensionGroupIDVariant() const { return optionalText(m_selectedExtensionGroupID); }
void Extensions::setSelectedExtensionGroupIDVariant(const QVariant &value) { setSelectedExtensionGroupID(textFromVariant(value)); }

QList<ExtensionGroup> Extensions::extensionGroups() const
{
    // The qualifier is needed: the member function of the same name hides the free one. The groups
    // are built anew on each call.
    return qm::extensionGroups(m_extensions, m_extensionGrouping);
}

std::optional<ExtensionGroup> Extensions::selectedExtensionGroup() const
{
    return pickExtensionGroup(extensionGroups(), m_selectedExtensionGroupID);
}

QVariant Extensions::selectedExtensionGroupVariant() const
{
    const auto group = selectedExtensionGroup();
    return group ? QVariant::fromValue(*group) : QVariant();
}

KeyedListModel *Extensions::extensionGroupModelObject() const
{
    return m_extensionGroupModel;
}

// Builds the groups once and uses them for both list and detail, so the two agree. The signal
// comes last, when both are filled.
void Extensions::updateExtensionGroups()
{
    const QList<ExtensionGroup> groups = extensionGroups();
    m_extensionGroupModel->setGroups(groups);
    m_extensionDetail->show(pickExtensionGroup(groups, m_selectedExtensionGroupID), m_extensionGrouping);
    emit extensionGroupsChanged();
}

void Extensions::startScan(int priority)
{
    // A request made while a scan runs is dropped, not queued, and its priority has no effect on
    // the running one.
    if (m_isScanning || !m_runner || !m_scan)
        return;
    m_isScanning = true;
    runThenHandBack(*m_runner, TaskRunner::Priority(priority), this, m_scan,
                    [](Extensions &self, TaskResult<QList<InstalledExtension>> extensions) {
                        // Lowered before the list is set, so a listener to extensionsChanged sees
                        // the scan as over and may start another.
                        self.m_isScanning = false;
                        // A scan that failed has answered too: it found none.
                        self.setExtensions(extensions ? *extensions : QList<InstalledExtension>());
                        // Raised after the extensions are in place, so that whoever waits for the
                        // first scan finds its result, even an empty one.
                        assignAndNotify(&self, self.m_hasScanned, true, &Extensions::hasScannedChanged);
                    });
}

} // namespace qm
