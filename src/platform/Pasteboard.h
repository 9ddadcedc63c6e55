#pragma once

#include <QString>
#include <memory>

namespace qm {

// The general pasteboard: what the user pastes next.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Replaces everything on it with the text, as plain text.
    virtual void setText(const QString &text) = 0;
};

// The desktop clipboard through QClipboard. Without a GUI application (a
// tool or test that never made one) there is no clipboard and nothing happens.
class ClipboardPasteboard final : public Pasteboard {
public:
    void setText(const QString &text) override;
};

std::shared_ptr<Pasteboard> defaultPasteboard();

} // namespace qm
