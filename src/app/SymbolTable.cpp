/*
 * Maps the views' symbol names to code points of an icon font and tells which names the views draw
 * themselves. The rows are a plain list, from which index() builds a hash on first use;
 * codepoint() searches that hash, and glyph() turns its answer into text. A drawn name has no row,
 * so glyph() gives an empty text for it just as for an unknown name, and isDrawn() tells the two
 * apart.
 */
#include "SymbolTable.h"

#include <QHash>

#include <algorithm>

namespace qm::SymbolTable {

namespace {

// Each symbol name may stand in one row only, while glyphs may repeat: the three questionmark
// names share 0xe8fd. A code point has to fit in one char16_t, because glyph() builds its text
// from a single QChar. The list is filled during program start-up, so static initialisers in other
// source files must not rely on it.
const QList<Entry> table = {
    {"1.circle", "looks_one", 0xe400},
    {"2.circle", "looks_two", 0xe401},
    {"3.circle", "looks_3", 0xe3fb},
    {"accessibility", "accessibility", 0xe84e},
    {"app.badge", "new_releases", 0xe031},
    {"app.dashed", "crop_free", 0xe3c2},
    {"apple.logo", "apple", 0xea80},
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.down.circle", "arrow_circle_down", 0xf181},
    {"arrow.up.forward.app", "open_in_new", 0xe89e},
    {"bolt", "bolt", 0xea0b},
    {"book", "menu_book", 0xea19},
    {"calendar", "calendar_today", 0xe935},
    {"camera", "photo_camera", 0xe412},
    {"checklist", "checklist", 0xe6b1},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle", "check_circle_outline", 0xe92d},
    {"checkmark.seal", "verified", 0xef76},
    {"checkmark.seal.fill", "verified", 0xef76},
    {"checkmark.shield", "verified_user", 0xe8e8},
    {"checkmark.shield.fill", "gpp_good", 0xf013},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"cloud", "cloud", 0xe2bd},
    {"cpu", "memory", 0xe322},
    {"creditcard", "credit_card", 0xe870},
    {"cursorarrow.click.2", "mouse", 0xe323},
    {"display", "desktop_windows", 0xe30c},
    {"doc.on.clipboard", "content_paste", 0xe14f},
    {"doc.text", "description", 0xe873},
    {"dock.rectangle", "dock", 0xe30e},
    {"envelope", "mail", 0xe158},
    {"exclamationmark.shield", "gpp_maybe", 0xf014},
    {"exclamationmark.shield.fill", "gpp_bad", 0xf012},
    {"exclamationmark.triangle", "warning", 0xe002},
    {"exclamationmark.triangle.fill", "report_problem", 0xe8b2},
    {"externaldrive", "storage", 0xe1db},
    {"externaldrive.badge.checkmark", "sd_storage", 0xe1c2},
    {"externaldrive.badge.plus", "save_alt", 0xe171},
    {"eye", "visibility", 0xe8f4},
    {"eye.slash", "visibility_off", 0xe8f5},
    {"folder", "folder", 0xe2c7},
    {"folder.badge.gearshape", "folder_special", 0xe617},
    {"gearshape", "settings", 0xe8b8},
    {"gearshape.2", "settings_applications", 0xe8b9},
    {"hammer", "build", 0xe869},
    {"hand.raised", "pan_tool", 0xe925},
    {"hand.wave", "waving_hand", 0xe766},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"info.circle", "info_outline", 0xe88f},
    {"keyboard", "keyboard", 0xe312},
    {"location", "location_on", 0xe0c8},
    {"lock.shield", "security", 0xe32a},
    {"lock.trianglebadge.exclamationmark", "enhanced_encryption", 0xe63f},
    {"macwindow", "web_asset", 0xe069},
    {"magnifyingglass", "search", 0xe8b6},
    {"menubar.dock.rectangle", "web_asset", 0xe069},
    {"mic", "mic", 0xe029},
    {"minus.circle", "remove_circle_outline", 0xe15d},
    {"minus.circle.fill", "remove_circle", 0xe15c},
    {"network", "lan", 0xeb2f},
    {"person.crop.circle", "account_circle", 0xe853},
    {"photo", "photo", 0xe410},
    {"photo.badge.plus", "add_photo_alternate", 0xe43e},
    {"plus.circle.fill", "add_circle", 0xe147},
    {"puzzlepiece.extension", "extension", 0xe87b},
    {"questionmark.app", "help_outline", 0xe8fd},
    {"questionmark.app.dashed", "help_outline", 0xe8fd},
    {"questionmark.circle", "help_outline", 0xe8fd},
    {"rectangle.inset.filled.and.person.filled", "featured_play_list", 0xe06d},
    {"rectangle.on.rectangle", "filter_none", 0xe3e0},
    {"shippingbox", "inventory_2", 0xe1a1},
    {"speaker.wave.2", "volume_up", 0xe050},
    {"square.and.arrow.down", "download", 0xf090},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"square.grid.2x2", "grid_view", 0xe9b0},
    {"trash", "delete", 0xe872},
    {"video", "videocam", 0xe04b},
    {"video.slash", "videocam_off", 0xe04c},
    {"wand.and.stars", "auto_fix_high", 0xe663},
    {"waveform", "graphic_eq", 0xe1b8},
    {"wifi.exclamationmark", "wifi_off", 0xe648},
    {"xmark.circle.fill", "cancel", 0xe5c9},
    {"xmark.seal.fill", "dangerous", 0xe99a},
};

// Symbols the font has no glyph for, drawn by the views themselves. The font's
// only seal carries a check, and an unchecked seal must not read as verified.
const QList<const char *> drawn = {"seal"};

// Built by the first call and kept until the process ends. C++ runs the initialiser of a local
// static once, even when several threads arrive together, and the map is not changed afterwards.
const QHash<QString, char16_t> &index()
{
    static const QHash<QString, char16_t> byName = [] {
        QHash<QString, char16_t> map;
        // insert() replaces the value of a key already present, so if two rows had the same
        // symbol, the later one would win.
        for (const Entry &entry : table)
            map.insert(QString::fromLatin1(entry.symbol), entry.codepoint);
        return map;
    }();
    return byName;
}

} // namespace

// Hands out the rows in their written order with the font's own names, which the hash leaves out.
const QList<Entry> &entries()
{
    return table;
}

std::optional<char16_t> codepoint(const QString &symbol)
{
    const auto it = index().constFind(symbol);
    // An unknown name is kept apart from a found one here; QHash::value() would return 0 for it,
    // which looks like a code point. The match is exact, so a variant without its own row does not
    // fall back to its base name.
    if (it == index().cend())
        return std::nullopt;
    return *it;
}

QString glyph(const QString &symbol)
{
    const auto point = codepoint(symbol);
    // For "mic" the lookup gives 0xe029, and the text is that one character. It lies in Unicode's
    // private use area, so it shows the intended picture only when drawn in the icon font.
    return point ? QString(QChar(*point)) : QString();
}

bool isDrawn(const QString &symbol)
{
    // Comparing through QLatin1String matches the characters; the entries are bare C string
    // pointers.
    return std::any_of(drawn.cbegin(), drawn.cend(), [&](const char *name) { return symbol == QLatin1String(name); });
}

QString fontPath()
{
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

} // namespace qm::SymbolTable
