/*
 * Stands in for the code signing service with answers set per path. A test fills the table through
 * setCode, the code under test calls the three overrides, and the test then reads the recorded
 * calls back. One mutex guards both the table and the record.
 */
#pragma once

#include "CodeSigning.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qm::test {

// How the fake service answers for one path.
struct FakeCode {
    int createStatus = CodeSigningStatus::success;
    // Set apart from createStatus, so a test can pair a success status with a null object.
    bool yieldsObject = true;
    int validityStatus = CodeSigningStatus::success;
    // Requirement texts this code satisfies; any other requirement fails.
    QStringList metRequirements;
    int informationStatus = CodeSigningStatus::success;
    // No value means that no certificate list is reported; a single entry without a value is a
    // certificate lacking a common name.
    std::optional<QList<std::optional<QString>>> certificateCommonNames;

    // Validly signed with a chain whose leaf is the first name.
    static FakeCode signedBy(const QStringList &commonNames, const QStringList &met = {})
    {
        FakeCode code;
        code.metRequirements = met;
        // Makes the list present before filling it, so empty commonNames give an empty list rather
        // than none.
        code.certificateCommonNames.emplace();
        for (const QString &name : commonNames)
            code.certificateCommonNames->append(name);
        return code;
    }
    static FakeCode unsignedCode()
    {
        FakeCode code;
        code.validityStatus = CodeSigningStatus::unsignedCode;
        return code;
    }
};

// Answers from a table by path (a path it does not know yields no code object)
// and records every call it receives. Safe to use from several threads.
class FakeCodeSigning final : public CodeSigning {
public:
    enum class CallKind { createStaticCode, checkValidity, signingInformation };
    struct Call {
        CallKind kind;
        QString path;
        std::uint32_t flags;
        std::optional<QString> requirement;
        bool operator==(const Call &) const = default;
    };

    // A second call for the same path replaces the earlier answer; calls already recorded stay.
    void setCode(const QString &path, FakeCode code)
    {
        QMutexLocker lock(&m_mutex);
        m_codes.insert(path, std::move(code));
    }

    // Returns a copy taken under the lock, so callers can walk it while other threads add calls.
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Requirement texts passed to checkValidity, in order (none for a plain check).
    QList<std::optional<QString>> requirementsChecked() const
    {
        QList<std::optional<QString>> texts;
        // The lock is taken inside calls(). Taking it here as well would deadlock, because QMutex
        // is not recursive.
        for (const Call &call : calls()) {
            if (call.kind == CallKind::checkValidity)
                texts.append(call.requirement);
        }
        return texts;
    }
    int callCount(CallKind kind) const
    {
        int count = 0;
        for (const Call &call : calls())
            count += call.kind == kind ? 1 : 0;
        return count;
    }
    void clearCalls()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

    StaticCodeResult createStaticCode(const QString &path, std::uint32_t flags) const override
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before the lookup, so requests for unknown paths are counted too.
        m_calls.append({CallKind::createStaticCode, path, flags, std::nullopt});
        const auto it = m_codes.constFind(path);
        if (it == m_codes.constEnd())
            return {CodeSigningStatus::noCode, nullptr};
        return {it->createStatus, it->yieldsObject ? std::make_unique<const StaticCode>(path) : nullptr};
    }

    int checkValidity(const StaticCode &code, std::uint32_t flags,
                      const std::optional<QString> &requirement) const override
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({CallKind::checkValidity, code.path(), flags, requirement});
        const FakeCode fake = m_codes.value(code.path());
        // The validity status wins over the requirement: unsigned code reports unsignedCode even
        // if the text is in metRequirements. Otherwise the requirement must match one of those
        // texts exactly, character for character.
        if (fake.validityStatus != CodeSigningStatus::success || !requirement)
            return fake.validityStatus;
        return fake.metRequirements.contains(*requirement) ? CodeSigningStatus::success
                                                           : CodeSigningStatus::requirementNotMet;
    }

    SigningInformation signingInformation(const StaticCode &code, std::uint32_t flags) const override
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({CallKind::signingInformation, code.path(), flags, std::nullopt});
        const FakeCode fake = m_codes.value(code.path());
        // On a failing status the names are withheld, even when the table has some.
        if (fake.informationStatus != CodeSigningStatus::success)
            return {fake.informationStatus, std::nullopt};
        return {CodeSigningStatus::success, fake.certificateCommonNames};
    }

private:
    // Mutable, like the call record, because the const overrides lock and append.
    mutable QMutex m_mutex;
    QHash<QString, FakeCode> m_codes;
    mutable QList<Call> m_calls;
};

} // namespace qm::test
