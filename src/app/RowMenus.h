#pragma once

#include "AppSettings.h"
#include "AppTrust.h"
#include "ConfirmedActions.h"
#include "ContextMenus.h"
#include "Extensions.h"
#include "Links.h"
#include "SecurityCheckup.h"
#include "Selection.h"
#include "ShownScan.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

// The objects the row menus read and run through, made once for the panes:
// each pane hands this one object to its menus. It builds a menu's entries
// from what it is given, and says by `changed` when something an entry
// depends on may have changed: a new scan or a path found gone or back, the
// installed apps, the trust marks, the advanced switch, the extensions. Each
// kind of menu reads only some of the objects, and is empty while one of
// those is missing:
//   grant menu        scan, actions, links, settings
//   app menu          scan, actions, links, settings, trust
//   permission menu   scan, actions
//   extension menu    extensions
//   App Security menu checkup
// Its entries run through the confirmed actions, the links, the trust marks
// and the selection.
class RowMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::ShownScan *scan READ scan WRITE setScan NOTIFY sourcesChanged)
    Q_PROPERTY(qm::ConfirmedActions *actions READ actions WRITE setActions NOTIFY sourcesChanged)
    Q_PROPERTY(qm::Links *links READ links WRITE setLinks NOTIFY sourcesChanged)
    Q_PROPERTY(qm::AppTrust *trust READ trust WRITE setTrust NOTIFY sourcesChanged)
    Q_PROPERTY(qm::AppSettings *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(qm::Selection *selection READ selection WRITE setSelection NOTIFY sourcesChanged)
    Q_PROPERTY(qm::Extensions *extensions READ extensions WRITE setExtensions NOTIFY sourcesChanged)
    Q_PROPERTY(qm::SecurityCheckup *checkup READ checkup WRITE setCheckup NOTIFY sourcesChanged)

public:
    using QObject::QObject;

    ShownScan *scan() const { return m_scan; }
    void setScan(ShownScan *scan);
    ConfirmedActions *actions() const { return m_actions; }
    void setActions(ConfirmedActions *actions);
    Links *links() const { return m_links; }
    void setLinks(Links *links);
    AppTrust *trust() const { return m_trust; }
    void setTrust(AppTrust *trust);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    Selection *selection() const { return m_selection; }
    void setSelection(Selection *selection);
    Extensions *extensions() const { return m_extensions; }
    void setExtensions(Extensions *extensions);
    SecurityCheckup *checkup() const { return m_checkup; }
    void setCheckup(SecurityCheckup *checkup);

    // A grant is named by its id; an unknown or empty id counts as no grant.
    QList<MenuEntry> grantMenu(const QString &grantID) const;
    QList<MenuEntry> appMenu(const QString &grantID) const;
    QList<MenuEntry> permissionMenu(const QString &service, const QString &grantID) const;
    // An extension of the last scan, named by its id; an unknown id gives no menu.
    QList<MenuEntry> extensionMenu(const QString &extensionID) const;
    // An installed app is named by its path; one the checkup does not list
    // has no menu.
    QList<MenuEntry> securityAppMenu(const QString &path) const;
    // Runs the entry through the objects given; one whose object is missing does nothing.
    void perform(const MenuEntry &entry) const;

signals:
    void sourcesChanged();
    // Something a menu's entries depend on may have changed.
    void changed();

private:
    // Takes `source` in place of what `field` held, announcing `changed` on its signals.
    template <typename Object>
    void replaceSource(QPointer<Object> &field, Object *source, const QList<void (Object::*)()> &changes);
    std::optional<Grant> displayed(const QString &grantID) const;

    QPointer<ShownScan> m_scan;
    QPointer<ConfirmedActions> m_actions;
    QPointer<Links> m_links;
    QPointer<AppTrust> m_trust;
    QPointer<AppSettings> m_settings;
    QPointer<Selection> m_selection;
    QPointer<Extensions> m_extensions;
    QPointer<SecurityCheckup> m_checkup;
};

} // namespace qm
