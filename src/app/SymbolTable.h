#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// Our own table from the symbol names the views use to glyphs of the Material
// Design icon font that Debian ships; the views never name a glyph directly.
namespace SymbolTable {

struct Entry {
    const char *symbol;
    // The font's own name for the glyph, kept for readers of the table.
    const char *materialName;
    char16_t codepoint;
};

const QList<Entry> &entries();
std::optional<char16_t> codepoint(const QString &symbol);
// The glyph as text, or an empty text for a name the table does not know.
QString glyph(const QString &symbol);

// A symbol the views draw themselves (Symbol.qml), having no glyph in the font.
bool isDrawn(const QString &symbol);

// Where Debian's font package installs the font.
QString fontPath();

} // namespace SymbolTable

} // namespace qm
