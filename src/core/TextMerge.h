#pragma once

#include <QString>

namespace qm {

// Two copies of the app may both change one note. What one copy typed is
// the change from the note it last read or saved (`base`) to its text
// (`typed`); that change is laid into the note the file holds now
// (`theirs`), so the other copy's change stands too, however large either
// is. Where the two changes touch the same words, both stand, each once:
// what either took out stays out, and what each wrote stands, the file's
// first, then the typed. Words, not letters, are the unit, so a word one
// copy is still typing is never split by the other's text. Plain functions
// of their texts, on any thread.
namespace TextMerge {

struct Merged {
    QString text;
    // Where a caret at `typedCaret` in the typed text stands in `text`:
    // just after what was typed before it.
    qsizetype caret = 0;
};

Merged merge(const QString &base, const QString &theirs, const QString &typed, qsizetype typedCaret = 0);

// Where a caret at `position` in `before` stands once the text becomes
// `after`: carried past what was inserted before it, and kept before what
// was inserted at it (the user goes on typing where they were).
qsizetype carryCaret(const QString &before, qsizetype position, const QString &after);

} // namespace TextMerge

} // namespace qm
