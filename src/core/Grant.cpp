#include "Grant.h"

#include "Catalog.h"

#include <QStringBuilder>

#include <algorithm>
#include <vector>

namespace qm {

QString keyPart(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QString();
    return QString::fromLatin1(text->toUtf8().toBase64());
}

namespace {

// The same text buffer. The cache holds its own reference to each buffer, so
// a field changed since must have moved to another one.
bool sameText(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// The text from `from` on, in the same buffer as `text` (whose end is the
// tail's end, so the tail ends in the null every text ends in).
QString sharedTail(const QString &text, qsizetype from)
{
    QString::DataPointer tail = text.data_ptr();
    tail.ptr += from;
    tail.size -= from;
    return QString(std::move(tail));
}

// keyPart() of the text last asked for in one field, on this thread: a
// scan's grants come in long runs of one store, one service, one kind.
class LastKeyPart {
public:
    const QString &of(const QString &text)
    {
        if (!m_made || text != m_text) {
            m_text = text;
            m_part = keyPart(text);
            m_made = true;
        }
        return m_part;
    }

private:
    QString m_text;
    QString m_part;
    bool m_made = false;
};

QString targetIdentifier(const Grant &grant)
{
    return grant.automationTarget ? grant.automationTarget->bestIdentifier() : QString();
}

} // namespace

struct Grant::Keys {
    // What the keys were made from.
    QString sourceDatabase;
    QString service;
    QString identityKind;
    QString client;
    QString target;
    QString id;
    // Where the journal key starts in the id.
    qsizetype journalKeyFrom = 0;

    bool madeFrom(const Grant &grant) const
    {
        return sameText(sourceDatabase, grant.sourceDatabase) && sameText(service, grant.service)
            && sameText(identityKind, grant.identityKind) && sameText(client, grant.client)
            && sameText(target, targetIdentifier(grant));
    }
};

const Grant::Keys &Grant::keys() const
{
    const std::shared_ptr<const Keys> &held = keyCache.keys;
    if (held && held->madeFrom(*this))
        return *held;
    auto made = std::make_shared<Keys>();
    made->sourceDatabase = sourceDatabase;
    made->service = service;
    made->identityKind = identityKind;
    made->client = client;
    made->target = targetIdentifier(*this);
    // Every grant keeps both keys. The journal key ends the id, so only the id
    // is kept (built in one go, no larger than it needs), and the journal key
    // is its tail, in the same memory.
    thread_local LastKeyPart lastSource;
    thread_local LastKeyPart lastService;
    thread_local LastKeyPart lastKind;
    const QString &source = lastSource.of(sourceDatabase);
    made->id = source % QLatin1Char('.') % lastService.of(service) % QLatin1Char('.') % lastKind.of(identityKind)
        % QLatin1Char('.') % keyPart(client) % QLatin1Char('.') % keyPart(made->target);
    made->journalKeyFrom = source.size() + 1;
    keyCache.keys = std::move(made);
    return *keyCache.keys;
}

QString Grant::journalKey() const
{
    const Keys &made = keys();
    return sharedTail(made.id, made.journalKeyFrom);
}

QString Grant::id() const
{
    return keys().id;
}

namespace {

// Decimal text; the small values that fill most cells share one copy each.
QString decimal(std::int64_t value)
{
    static const QList<QString> small = [] {
        QList<QString> texts;
        for (int i = -1; i < 256; ++i)
            texts.append(QString::number(i));
        return texts;
    }();
    if (value >= -1 && value < 256)
        return small[value + 1];
    return QString::number(value);
}

} // namespace

void Grant::forEachCellField(const std::function<void(QLatin1String name, const QString &value)> &visit) const
{
    if (!cells)
        return;
    const auto number = [&visit](const char *name, const std::optional<std::int64_t> &value) {
        if (value)
            visit(QLatin1String(name), decimal(*value));
    };
    // The columns the scan reads that make a field, under their names in the database.
    number("allowed", cells->allowed());
    number("auth_reason", authReason);
    number("auth_value", cells->authValue());
    number("auth_version", cells->authVersion());
    visit(QLatin1String("client"), client);
    number("client_type", clientType);
    number("flags", cells->flags());
    if (cells->indirectObjectIdentifier())
        visit(QLatin1String("indirect_object_identifier"), *cells->indirectObjectIdentifier());
    number("indirect_object_identifier_type", cells->indirectObjectIdentifierType());
    number("last_modified", cells->lastModified());
    visit(QLatin1String("service"), service);
}

QMap<QString, QString> Grant::rawFields() const
{
    QMap<QString, QString> fields = raw;
    forEachCellField([&fields](QLatin1String name, const QString &value) { fields.insert(name, value); });
    return fields;
}

void Grant::setService(const ServiceInfo &info)
{
    service = info.tccName;
    permission = info.displayName;
    explanation = info.explanation;
    riskRank = info.riskRank;
}

bool Grant::isEverydayPermission() const
{
    // Asked of every grant each time the lists are made: only the keys of the
    // service's length are compared, instead of hashing the service.
    static const std::vector<QList<QString>> keysByLength = [] {
        std::vector<QList<QString>> lists;
        for (const QString &key : quillmerePaneBackedServices()) {
            if (size_t(key.size()) >= lists.size())
                lists.resize(size_t(key.size()) + 1);
            lists[size_t(key.size())].append(key);
        }
        return lists;
    }();
    if (size_t(service.size()) >= keysByLength.size())
        return false;
    const QList<QString> &keys = keysByLength[size_t(service.size())];
    return std::any_of(keys.cbegin(), keys.cend(), [this](const QString &key) { return key == service; });
}

bool Grant::isGrantedState(const QString &state)
{
    return state == QLatin1String("allowed") || state == QLatin1String("limited");
}

} // namespace qm
