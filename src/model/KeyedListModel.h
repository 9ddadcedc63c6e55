#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace qm {

// A flat list of records, each with an id, for a view to show. The owner
// replaces the whole list whenever it may have changed; the model removes and
// inserts the rows whose ids left or came, resets only when the kept rows
// change their order, and otherwise announces just the rows and roles whose
// values changed. So a recomputation that changes nothing costs a view
// nothing, and one that adds a grant keeps the current row and scroll position.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    // The row of the record with this id, or -1.
    Q_INVOKABLE int indexOf(const QString &id) const;
    Q_INVOKABLE QString idAt(int row) const;
    // How often the list was reset: lets a caller tell a reset from a row update.
    int resetCount() const { return m_resetCount; }

signals:
    void countChanged();

protected:
    virtual QString idOfRow(int row) const = 0;
    void noteReset() { ++m_resetCount; }

private:
    int m_resetCount = 0;
};

// The list model of one kind of record. Roles are a table of names with the
// function that reads each from a record; they start at Qt::UserRole + 1 in
// table order.
template <typename Row>
class RecordListModel : public KeyedListModel {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row &)> value;
    };

    RecordListModel(std::function<QString(const Row &)> id, QList<Role> roles, QObject *parent)
        : KeyedListModel(parent)
        , m_id(std::move(id))
        , m_roles(std::move(roles))
    {
    }

    const QList<Row> &rows() const { return m_rows; }

    static constexpr int firstRole = Qt::UserRole + 1;
    int roleFor(const QByteArray &name) const
    {
        for (qsizetype i = 0; i < m_roles.size(); ++i) {
            if (m_roles.at(i).name == name)
                return firstRole + int(i);
        }
        return -1;
    }

    // Takes the new list: rows whose ids left are removed and new ids are
    // inserted, so views keep their current row and scroll position; kept
    // rows announce only the roles that changed. Only a changed order of the
    // kept rows (or a repeated id) resets the model.
    void setRows(QList<Row> rows)
    {
        const qsizetype oldCount = m_rows.size();
        if (!applyRowDiff(rows)) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            noteReset();
        } else {
            for (qsizetype row = 0; row < rows.size(); ++row) {
                QList<int> changed;
                for (qsizetype r = 0; r < m_roles.size(); ++r) {
                    if (m_roles.at(r).value(m_rows.at(row)) != m_roles.at(r).value(rows.at(row)))
                        changed.append(firstRole + int(r));
                }
                m_rows[row] = std::move(rows[row]);
                if (!changed.isEmpty()) {
                    const QModelIndex at = index(int(row));
                    emit dataChanged(at, at, changed);
                }
            }
        }
        if (m_rows.size() != oldCount)
            emit countChanged();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const qsizetype r = role - firstRole;
        if (r < 0 || r >= m_roles.size())
            return {};
        return m_roles.at(r).value(m_rows.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            names.insert(firstRole + int(i), m_roles.at(i).name);
        return names;
    }

protected:
    QString idOfRow(int row) const override
    {
        return row >= 0 && row < m_rows.size() ? m_id(m_rows.at(row)) : QString();
    }

private:
    // Removes the rows whose ids are not in `rows` and inserts the new ones
    // at their places, leaving m_rows with the ids of `rows` in their order
    // (kept rows still hold their old values). Returns false, changing
    // nothing, when that cannot be done without reordering.
    bool applyRowDiff(const QList<Row> &rows)
    {
        QHash<QString, qsizetype> newPlace;
        newPlace.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (newPlace.contains(m_id(rows.at(i))))
                return false;
            newPlace.insert(m_id(rows.at(i)), i);
        }
        QHash<QString, qsizetype> oldPlace;
        oldPlace.reserve(m_rows.size());
        qsizetype lastKept = -1;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const QString id = m_id(m_rows.at(i));
            if (oldPlace.contains(id))
                return false;
            oldPlace.insert(id, i);
            const auto found = newPlace.constFind(id);
            if (found == newPlace.cend())
                continue;
            if (*found < lastKept)
                return false;
            lastKept = *found;
        }

        // Removals from the end, a run of neighbours at a time.
        for (qsizetype end = m_rows.size(); end > 0;) {
            if (newPlace.contains(m_id(m_rows.at(end - 1)))) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > 0 && !newPlace.contains(m_id(m_rows.at(first - 1))))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(end - 1));
            m_rows.remove(first, end - first);
            endRemoveRows();
            end = first;
        }
        // Insertions from the start: the rows before `at` already match.
        for (qsizetype at = 0; at < rows.size();) {
            if (oldPlace.contains(m_id(rows.at(at)))) {
                ++at;
                continue;
            }
            qsizetype end = at + 1;
            while (end < rows.size() && !oldPlace.contains(m_id(rows.at(end))))
                ++end;
            beginInsertRows(QModelIndex(), int(at), int(end - 1));
            m_rows.reserve(m_rows.size() + (end - at));
            for (qsizetype i = at; i < end; ++i)
                m_rows.insert(i, rows.at(i));
            endInsertRows();
            at = end;
        }
        return true;
    }

    std::function<QString(const Row &)> m_id;
    QList<Role> m_roles;
    QList<Row> m_rows;
};

// An optional text as a role value: the text, or null.
inline QVariant optionalRole(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace qm
