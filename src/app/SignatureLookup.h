#pragma once

#include "CodeSignature.h"
#include "Signatures.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The signature verdict for one app path, for a view to show. Setting the
// path (and any later drop of the verdicts' cache) asks `signatures` to check
// the bundle; until its verdict is stored, `known` is false. A check that
// failed gives no verdict: `failed` says so until the next drop asks again.
class SignatureLookup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::Signatures *signatures READ signatures WRITE setSignatures NOTIFY signaturesChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool known READ known NOTIFY verdictChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY verdictChanged)
    // The trust class's raw value ("apple", "developerID", …), empty while unknown.
    Q_PROPERTY(QString trust READ trust NOTIFY verdictChanged)
    // The signer's name, or null.
    Q_PROPERTY(QVariant signer READ signer NOTIFY verdictChanged)
    // What a view shows of it, also while it is checked and when the check
    // failed: a heading, the sentence under it (empty while checked), the
    // symbol beside it and their tone (as CodeSignature::tone).
    Q_PROPERTY(QString title READ title NOTIFY verdictChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY verdictChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY verdictChanged)
    Q_PROPERTY(qm::Tones::Tone tone READ tone NOTIFY verdictChanged)
    // The verdict warns (CodeSignature::warns); never while unknown.
    Q_PROPERTY(bool warns READ warns NOTIFY verdictChanged)

public:
    using QObject::QObject;

    Signatures *signatures() const { return m_signatures; }
    void setSignatures(Signatures *signatures);
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    bool known() const { return m_known; }
    bool failed() const { return m_failed; }
    const QString &trust() const { return m_trust; }
    QVariant signer() const { return m_signer; }
    QString title() const;
    QString subtitle() const;
    QString symbol() const;
    Tone tone() const;
    bool warns() const;

signals:
    void signaturesChanged();
    void pathChanged();
    void verdictChanged();

private:
    void follow();

    QPointer<Signatures> m_signatures;
    QString m_path;
    bool m_known = false;
    bool m_failed = false;
    QString m_trust;
    QVariant m_signer;
    std::optional<CodeSignature> m_verdict;
};

} // namespace qm
