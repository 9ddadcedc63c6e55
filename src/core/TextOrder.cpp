#include "TextOrder.h"

#include "Utf8Bytes.h"

#include <QCollator>
#include <QLocale>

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
    if (!needsNormalising(text)) {
        Utf8Bytes::appendAscii(out, text);
        return;
    }
    // The code points compareCodePoints compares, in UTF-8's form, whose byte
    // order is their order.
    for (const char32_t point : text.normalized(QString::NormalizationForm_C).toUcs4())
        Utf8Bytes::append(out, point);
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
