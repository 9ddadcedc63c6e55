#include "TextOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <initializer_list>

namespace qm::TextOrder {

namespace {

bool needsNormalising(const QString &text)
{
    // ASCII is its own canonical form and sorts the same in UTF-16 and code points.
    return !QtPrivate::isAscii(QStringView(text));
}

int compareCodePoints(const QString &a, const QString &b)
{
    // UTF-16 order differs from code-point order only around surrogates,
    // so walk code points.
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (ua[i] != ub[i])
            return ua[i] < ub[i] ? -1 : 1;
    }
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

} // namespace

int plainCompare(const QString &a, const QString &b)
{
    if (!needsNormalising(a) && !needsNormalising(b)) {
        const int c = QString::compare(a, b, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareCodePoints(a.normalized(QString::NormalizationForm_C),
                             b.normalized(QString::NormalizationForm_C));
}

void appendPlainSortKey(QByteArray &out, const QString &text)
{
    if (needsNormalising(text)) {
        // The code points compareCodePoints compares, in UTF-8's form, whose
        // byte order is their order; a lone surrogate's value too takes the
        // form of its range.
        const auto put = [&out](std::initializer_list<char> part) { out.append(part.begin(), qsizetype(part.size())); };
        for (const char32_t point : text.normalized(QString::NormalizationForm_C).toUcs4()) {
            if (point < 0x80) {
                out.append(char(point));
            } else if (point < 0x800) {
                put({char(0xc0 | (point >> 6)), char(0x80 | (point & 0x3f))});
            } else if (point < 0x10000) {
                put({char(0xe0 | (point >> 12)), char(0x80 | ((point >> 6) & 0x3f)), char(0x80 | (point & 0x3f))});
            } else {
                put({char(0xf0 | (point >> 18)), char(0x80 | ((point >> 12) & 0x3f)),
                            char(0x80 | ((point >> 6) & 0x3f)), char(0x80 | (point & 0x3f))});
            }
        }
        return;
    }
    const qsizetype from = out.size();
    out.resize(from + text.size());
    std::transform(text.cbegin(), text.cend(), out.data() + from, [](QChar c) { return char(c.unicode()); });
}

int localizedCompare(const QString &a, const QString &b)
{
    // QCollator is not safe to share across threads; one per thread.
    thread_local QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int c = collator.compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace qm::TextOrder
