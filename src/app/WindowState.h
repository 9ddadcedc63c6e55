#pragma once

#include "SectionListModel.h"
#include "Selection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qm {

// What the window's frame reads in a form QML can use: the sidebar's
// sections and the edition's switches. Holds no state of its own beyond
// these derived values.
class WindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The sections come from the selection, which shows only those.
    Q_PROPERTY(qm::Selection *selection READ selection WRITE setSelection NOTIFY sourcesChanged)
    Q_PROPERTY(bool appStoreMode READ appStoreMode WRITE setAppStoreMode NOTIFY editionChanged)
    Q_PROPERTY(bool extensionsEnabled READ extensionsEnabled WRITE setExtensionsEnabled NOTIFY editionChanged)
    Q_PROPERTY(qm::SectionListModel *sections READ sections CONSTANT)
    // Where the save dialog starts.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

public:
    using QObject::QObject;

    Selection *selection() const { return m_selection; }
    void setSelection(Selection *selection);
    bool appStoreMode() const { return m_appStoreMode; }
    void setAppStoreMode(bool on);
    bool extensionsEnabled() const { return m_extensionsEnabled; }
    void setExtensionsEnabled(bool on);

    SectionListModel *sections() { return &m_sections; }
    static QUrl homeFolder();

    // Whether the shared search field stands over this section.
    Q_INVOKABLE static bool isSearchable(qm::Sidebar::SidebarItem section);

signals:
    void sourcesChanged();
    void editionChanged();

private:
    QPointer<Selection> m_selection;
    bool m_appStoreMode = false;
    bool m_extensionsEnabled = true;
    SectionListModel m_sections;
};

} // namespace qm
