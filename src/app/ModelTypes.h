/*
 * Gives the model's classes and enum namespaces their names in QML. Each struct or namespace here
 * is only a carrier: moc reads its macros, and the foreign macro points the registration at the
 * real qm type. The classes are uncreatable, so views can use them as property types but must be
 * handed an instance, while the namespaces give views enum values by name.
 */
#pragma once

// The model library knows nothing of QML. These register its types with the
// window's QML module by name, so that views declare `AppModel appModel` and
// the QML linter checks every member they use.

#include "AppGroupDetail.h"
#include "AppModel.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Baseline.h"
#include "ConfirmedActions.h"
#include "ExtensionGroupDetail.h"
#include "Extensions.h"
#include "GrantFilter.h"
#include "GrantSort.h"
#include "Journal.h"
#include "JournalStatus.h"
#include "KeyedListModel.h"
#include "LinkAction.h"
#include "Links.h"
#include "Lists.h"
#include "NewGrantNotices.h"
#include "PermissionListModel.h"
#include "ProductPages.h"
#include "ReportExport.h"
#include "RiskBand.h"
#include "SavePanel.h"
#include "Scanning.h"
#include "SecurityCheckup.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"
#include "ShownScan.h"
#include "SidebarItem.h"
#include "Signatures.h"
#include "StatusMessage.h"
#include "Tone.h"

#include <QtQml/qqmlregistration.h>

namespace qm {

// MainWindow::load passes the instance as a plain QObject pointer in the root's appModel property,
// and a view that types the property needs this name. Writing AppModel {} in QML is an error that
// gives the text below.
struct AppModelForeign {
    // Without Q_GADGET moc would skip the struct and the macros below would register nothing. A
    // gadget is enough, since QML sees the foreign type and not the struct.
    Q_GADGET
    QML_FOREIGN(qm::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_UNCREATABLE("The window is given its one model.")
};

struct ShownScanForeign {
    Q_GADGET
    QML_FOREIGN(qm::ShownScan)
    QML_NAMED_ELEMENT(ShownScan)
    QML_UNCREATABLE("The model owns the scan state.")
};

struct ScanningForeign {
    Q_GADGET
    QML_FOREIGN(qm::Scanning)
    QML_NAMED_ELEMENT(Scanning)
    QML_UNCREATABLE("The model owns the scans.")
};

struct BaselineForeign {
    Q_GADGET
    QML_FOREIGN(qm::Baseline)
    QML_NAMED_ELEMENT(Baseline)
    QML_UNCREATABLE("The model owns the baseline.")
};

struct SignaturesForeign {
    Q_GADGET
    QML_FOREIGN(qm::Signatures)
    QML_NAMED_ELEMENT(Signatures)
    QML_UNCREATABLE("The model owns the signature verdicts.")
};

// MainWindow::load gives the model's own notices their way to bring the window to the front; an
// instance made by a view would lack it.
struct NewGrantNoticesForeign {
    Q_GADGET
    QML_FOREIGN(qm::NewGrantNotices)
    QML_NAMED_ELEMENT(NewGrantNotices)
    QML_UNCREATABLE("The model owns the notices.")
};

// RowMenus::perform shows an app through the Selection it was given, so menus and views must share
// one instance to agree on what is selected.
struct SelectionForeign {
    Q_GADGET
    QML_FOREIGN(qm::Selection)
    QML_NAMED_ELEMENT(Selection)
    QML_UNCREATABLE("The model owns the selection.")
};

// RowMenus follows advancedActionsEnabledChanged on the settings it is given, so a switch flipped
// on another instance would leave the menus as they were.
struct AppSettingsForeign {
    Q_GADGET
    QML_FOREIGN(qm::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("The model owns the settings.")
};

struct JournalForeign {
    Q_GADGET
    QML_FOREIGN(qm::Journal)
    QML_NAMED_ELEMENT(Journal)
    QML_UNCREATABLE("The model owns the journal.")
};

struct AppTrustForeign {
    Q_GADGET
    QML_FOREIGN(qm::AppTrust)
    QML_NAMED_ELEMENT(AppTrust)
    QML_UNCREATABLE("The model owns the trust lists.")
};

struct ExtensionsForeign {
    Q_GADGET
    QML_FOREIGN(qm::Extensions)
    QML_NAMED_ELEMENT(Extensions)
    QML_UNCREATABLE("The model owns the extensions.")
};

struct ListsForeign {
    Q_GADGET
    QML_FOREIGN(qm::Lists)
    QML_NAMED_ELEMENT(Lists)
    QML_UNCREATABLE("The model owns the lists.")
};

struct KeyedListModelForeign {
    Q_GADGET
    QML_FOREIGN(qm::KeyedListModel)
    QML_NAMED_ELEMENT(KeyedListModel)
    QML_UNCREATABLE("Lists come from the model.")
};

struct PermissionListModelForeign {
    Q_GADGET
    QML_FOREIGN(qm::PermissionListModel)
    QML_NAMED_ELEMENT(PermissionListModel)
    QML_UNCREATABLE("Lists come from the model.")
};

struct AppGroupDetailForeign {
    Q_GADGET
    QML_FOREIGN(qm::AppGroupDetail)
    QML_NAMED_ELEMENT(AppGroupDetail)
    QML_UNCREATABLE("The model owns the app detail.")
};

struct ExtensionGroupDetailForeign {
    Q_GADGET
    QML_FOREIGN(qm::ExtensionGroupDetail)
    QML_NAMED_ELEMENT(ExtensionGroupDetail)
    QML_UNCREATABLE("The model owns the extension detail.")
};

struct SecurityCheckupForeign {
    Q_GADGET
    QML_FOREIGN(qm::SecurityCheckup)
    QML_NAMED_ELEMENT(SecurityCheckup)
    QML_UNCREATABLE("The model owns the checkup.")
};

struct SelectedPermissionForeign {
    Q_GADGET
    QML_FOREIGN(qm::SelectedPermission)
    QML_NAMED_ELEMENT(SelectedPermission)
    QML_UNCREATABLE("The model owns the selection.")
};

struct SelectedGrantDetailForeign {
    Q_GADGET
    QML_FOREIGN(qm::SelectedGrantDetail)
    QML_NAMED_ELEMENT(SelectedGrantDetail)
    QML_UNCREATABLE("The model owns the grant detail.")
};

struct ConfirmedActionsForeign {
    Q_GADGET
    QML_FOREIGN(qm::ConfirmedActions)
    QML_NAMED_ELEMENT(ConfirmedActions)
    QML_UNCREATABLE("The model owns the confirmed actions.")
};

struct LinksForeign {
    Q_GADGET
    QML_FOREIGN(qm::Links)
    QML_NAMED_ELEMENT(Links)
    QML_UNCREATABLE("The model owns the links.")
};

struct ReportExportForeign {
    Q_GADGET
    QML_FOREIGN(qm::ReportExport)
    QML_NAMED_ELEMENT(ReportExport)
    QML_UNCREATABLE("The model owns the report export.")
};

struct StatusMessageForeign {
    Q_GADGET
    QML_FOREIGN(qm::StatusMessage)
    QML_NAMED_ELEMENT(StatusMessage)
    QML_UNCREATABLE("The model owns the status message.")
};

struct ProductPagesForeign {
    Q_GADGET
    QML_FOREIGN(qm::ProductPages)
    QML_NAMED_ELEMENT(ProductPages)
    QML_UNCREATABLE("The model owns the product's pages.")
};

// The QML name differs from the class: views write SavePanel for qm::DialogSavePanel. Renaming the
// class touches only the foreign line, renaming the element touches every view that uses it.
struct DialogSavePanelForeign {
    Q_GADGET
    QML_FOREIGN(qm::DialogSavePanel)
    QML_NAMED_ELEMENT(SavePanel)
    QML_UNCREATABLE("The model owns the save panel.")
};

// The kinds views compare, by name: Sidebar.SidebarItem.apps, and so on.
namespace SidebarForeign {
// A namespace cannot carry Q_GADGET, so Q_NAMESPACE lets moc process the wrapper. QML sees the
// enums that qm::Sidebar registers with its own meta-object; one added there without Q_ENUM_NS
// stays unknown to views.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::Sidebar)
QML_NAMED_ELEMENT(Sidebar)
}

namespace GrantFiltersForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::GrantFilters)
QML_NAMED_ELEMENT(GrantFilters)
}

namespace GrantSortsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::GrantSorts)
QML_NAMED_ELEMENT(GrantSorts)
}

namespace RiskForeign {
// RiskBands::name and RiskBands::tone take their band from this namespace: Risk supplies the
// value, the separate RiskBands singleton its text and tone.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::Risk)
QML_NAMED_ELEMENT(Risk)
}

namespace JournalStatusesForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::JournalStatuses)
QML_NAMED_ELEMENT(JournalStatuses)
}

namespace FocusableSettingsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::FocusableSettings)
QML_NAMED_ELEMENT(FocusableSettings)
}

namespace LinkActionsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::LinkActions)
QML_NAMED_ELEMENT(LinkActions)
}

namespace TonesForeign {
// RiskBands::tone returns a Tone from this namespace, which views need to be able to name to
// compare it.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(qm::Tones)
QML_NAMED_ELEMENT(Tones)
}

} // namespace qm
