#pragma once

#include "ExtensionGroup.h"
#include "ExtensionGrouping.h"
#include "ExtensionMemberListModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace qm {

// What the extension detail pane shows of the selected group: its header,
// the member count heading and the members as a keyed list. Announces a
// change only when one of its values changed, so a rescan that finds the
// same extensions redraws nothing.
class ExtensionGroupDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString groupID READ groupID NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QVariant iconPath READ iconPath NOTIFY changed)
    Q_PROPERTY(QVariant symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool byApp READ byApp NOTIFY changed)
    Q_PROPERTY(QString countHeading READ countHeading NOTIFY changed)
    Q_PROPERTY(qm::KeyedListModel *members READ members CONSTANT)

public:
    explicit ExtensionGroupDetail(QObject *parent = nullptr);

    bool hasGroup() const { return m_group.has_value(); }
    QString groupID() const { return m_group ? m_group->id : QString(); }
    QString title() const { return m_group ? m_group->title : QString(); }
    QString subtitle() const { return m_group ? m_group->subtitle : QString(); }
    QVariant iconPath() const { return m_group ? m_group->iconPathVariant() : QVariant(); }
    QVariant symbol() const { return m_group ? m_group->symbolVariant() : QVariant(); }
    bool byApp() const { return m_grouping == ExtensionGrouping::byApp; }
    QString countHeading() const;
    ExtensionMemberListModel *members() const { return m_members; }

    // "1 app", "2 apps" by type; "1 extension", "2 extensions" by app.
    static QString countHeading(qsizetype count, ExtensionGrouping grouping);

    void show(const std::optional<ExtensionGroup> &group, ExtensionGrouping grouping);

signals:
    void changed();

private:
    std::optional<ExtensionGroup> m_group;
    ExtensionGrouping m_grouping = ExtensionGrouping::byExtension;
    ExtensionMemberListModel *m_members;
};

} // namespace qm
