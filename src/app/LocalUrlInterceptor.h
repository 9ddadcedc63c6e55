#pragma once

#include <QQmlAbstractUrlInterceptor>

namespace qm {

// Nothing the window shows may come from the network: every link the QML
// engine would load that is not a resource or a local file becomes empty.
class LocalUrlInterceptor final : public QQmlAbstractUrlInterceptor {
public:
    static bool isLocal(const QUrl &url);
    QUrl intercept(const QUrl &url, DataType type) override;
};

} // namespace qm
