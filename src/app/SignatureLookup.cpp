/*
 * Follows the verdict of one path in a shared store and turns it into what a view shows. Both
 * setters and the store's verdictsChanged signal lead to follow(), which reads the store, asks for
 * a load when it holds neither verdict nor failure, and keeps the outcome. The getters at the end
 * read only that kept outcome.
 */
#include "SignatureLookup.h"

#include "TakeSource.h"

namespace qm {

void SignatureLookup::setSignatures(Signatures *signatures)
{
    if (!takeSource(this, m_signatures, signatures))
        return;
    if (signatures)
        connect(signatures, &Signatures::verdictsChanged, this, &SignatureLookup::follow);
    emit signaturesChanged();
    follow();
}

void SignatureLookup::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    follow();
}

void SignatureLookup::follow()
{
    std::optional<CodeSignature> verdict;
    bool failed = false;
    // Without a store or a path nothing is loaded, and the outcome falls back to unknown, not
    // failed.
    if (m_signatures && !m_path.isEmpty()) {
        const auto it = m_signatures->verdicts().constFind(m_path);
        if (it != m_signatures->verdicts().cend())
            verdict = *it;
        else if (m_signatures->failed().contains(m_path))
            failed = true;
        else
            m_signatures->load(m_path);
    }
    const QString trust = verdict ? CodeSignature::rawValue(verdict->trust) : QString();
    const QVariant signer = verdict && verdict->signer ? QVariant(*verdict->signer) : QVariant();
    if (verdict.has_value() == m_known && failed == m_failed && trust == m_trust && signer == m_signer)
        return;
    // Every field is set before the signal, so a slot reading several properties sees one and the
    // same outcome.
    m_verdict = verdict;
    m_known = verdict.has_value();
    m_failed = failed;
    m_trust = trust;
    m_signer = signer;
    emit verdictChanged();
}

} // namespace qm

namespace qm {

QString SignatureLookup::title() const
{
    // Tested first: a failed check has no verdict either and would otherwise read as still
    // checking.
    if (m_failed)
        return QStringLiteral("Could not check the signature");
    return m_verdict ? m_verdict->title() : QStringLiteral("Checking developer…");
}

QString SignatureLookup::subtitle() const
{
    if (m_failed)
        return QStringLiteral("Refresh to check it again");
    return m_verdict ? m_verdict->description() : QString();
}

QString SignatureLookup::symbol() const
{
    if (m_failed)
        return QStringLiteral("exclamationmark.triangle");
    return m_verdict ? m_verdict->symbolName() : QStringLiteral("hourglass");
}

Tone SignatureLookup::tone() const
{
    return m_verdict ? m_verdict->tone() : Tone::secondary;
}

bool SignatureLookup::warns() const
{
    return m_verdict && m_verdict->warns();
}

} // namespace qm
