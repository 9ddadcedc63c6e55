/*
 * Loads the icon font once for the process and passes symbol questions on to the table.
 */
#include "Symbols.h"

#include "PermissionIconName.h"
#include "SymbolTable.h"

#include <QFontDatabase>

namespace qm {

Symbols::Symbols(QObject *parent) : QObject(parent), m_family(loadFont()) {}

QString Symbols::loadFont()
{
    // The first result is kept even when empty, so a font installed later is found only after a
    // restart.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(SymbolTable::fontPath());
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QString Symbols::glyph(const QString &symbol) const
{
    return SymbolTable::glyph(symbol);
}

bool Symbols::isDrawn(const QString &symbol)
{
    return SymbolTable::isDrawn(symbol);
}

QString Symbols::permissionIconName(const QString &service)
{
    // The qualifier is needed: the bare name would find this member and call itself.
    return qm::permissionIconName(service);
}

} // namespace qm
