/*
 * Passes empty, scheme-less (relative), qrc and file URLs through unchanged and replaces any other
 * URL with an empty one.
 */
#include "LocalUrlInterceptor.h"

namespace qm {

bool LocalUrlInterceptor::isLocal(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isEmpty() || scheme.isEmpty() || scheme == QLatin1String("qrc") || scheme == QLatin1String("file");
}

QUrl LocalUrlInterceptor::intercept(const QUrl &url, DataType)
{
    return isLocal(url) ? url : QUrl();
}

} // namespace qm
