#pragma once

#include <QString>
#include <memory>

namespace qm {

// Where the user's folders are. Injected so tests never touch the real home.
class Paths {
public:
    virtual ~Paths() = default;
    virtual QString homeDirectory() const = 0;
    // The per-user Application Support folder (on Linux ~/.local/share).
    virtual QString applicationSupportDirectory() const = 0;
};

class LinuxPaths final : public Paths {
public:
    QString homeDirectory() const override;
    QString applicationSupportDirectory() const override;
};

std::shared_ptr<const Paths> defaultPaths();

} // namespace qm
