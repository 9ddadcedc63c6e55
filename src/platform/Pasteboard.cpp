/*
 * Puts plain text on the desktop clipboard through one object that all callers share.
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qm {

void ClipboardPasteboard::setText(const QString &text)
{
    // Null both before an application exists and under a plain QCoreApplication.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

std::shared_ptr<Pasteboard> defaultPasteboard()
{
    static const auto pasteboard = std::make_shared<ClipboardPasteboard>();
    return pasteboard;
}

} // namespace qm
