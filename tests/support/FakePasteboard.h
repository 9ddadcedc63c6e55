#pragma once

#include "Pasteboard.h"

#include <QStringList>

namespace qm::test {

// Keeps every text put on it, latest last.
class FakePasteboard final : public Pasteboard {
public:
    void setText(const QString &text) override { texts.append(text); }
    QStringList texts;
};

} // namespace qm::test
