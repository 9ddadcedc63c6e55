#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qm {

class Workspace;

// The product's pages that Settings links to (privacy, support), on the web
// site the build names; without a usable site there are none.
class ProductPages : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    ProductPages(QString siteAddress, std::shared_ptr<Workspace> workspace, QObject *parent = nullptr);

    bool available() const;
    // Opens the site's root page with this fragment in the browser; nothing
    // happens without a usable site, and a failure to open is not reported.
    Q_INVOKABLE void open(const QString &fragment);

private:
    QString m_siteAddress;
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace qm
