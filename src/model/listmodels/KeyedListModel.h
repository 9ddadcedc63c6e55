#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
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
    // The count with the noun of what the list holds, such as "1 app";
    // empty for a list that names none.
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    QString countText() const;
    // What one row is ("app"), and several when not the singular with "s".
    void setCountNoun(const QString &singular, const QString &plural = QString());
    // The row of the record with this id, or -1.
    Q_INVOKABLE int indexOf(const QString &id) const;
    Q_INVOKABLE QString idAt(int row) const;
    // How often the list was reset: lets a caller tell a reset from a row update.
    int resetCount() const { return m_resetCount; }

    // What an edit of rows in place does with one row (RecordListModel::editRows).
    enum class RowFate { kept, changed, dropped };

signals:
    void countChanged();
    // Once before an update's first row removed or inserted, so that a view
    // notes where it stands once rather than at each run of rows.
    void rowsUnsettled();
    // Once an update has sent all its row signals (rows removed, inserted, or
    // a reset), so a view can look up its current row once instead of at each.
    void rowsSettled();

protected:
    virtual QString idOfRow(int row) const = 0;
    void noteReset() { ++m_resetCount; }

private:
    int m_resetCount = 0;
    QString m_singular;
    QString m_plural;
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

    // The id this list gives a row.
    QString idOf(const Row &row) const { return m_id(row); }

    // The rows as last set. While an update is under way, rowAt() and
    // rowCount() give the rows a view sees at that step instead.
    const QList<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const
    {
        return row < m_rows.size() ? m_rows.at(row) : m_leaving.at(m_leavingFrom + row - m_rows.size());
    }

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
        QList<QString> ids;
        ids.reserve(rows.size());
        for (const Row &row : std::as_const(rows))
            ids.append(m_id(row));
        setRows(std::move(rows), std::move(ids));
    }
    // The same, given each row's id as idOf() has it: a caller that filters a
    // list whose ids it knows need not have every row asked again.
    void setRows(QList<Row> rows, QList<QString> ids)
    {
        Q_ASSERT(ids.size() == rows.size());
        const qsizetype oldCount = m_rows.size();
        bool unique = true;
        const std::optional<QList<qsizetype>> oldPlaces = keptPlaces(ids, unique);
        m_uniqueIds = unique;
        bool rowsCameOrWent = true;
        if (!oldPlaces) {
            beginResetModel();
            m_rows = std::move(rows);
            m_ids = std::move(ids);
            endResetModel();
            noteReset();
        } else {
            rowsCameOrWent = applyRowDiff(rows, ids, *oldPlaces);
            for (qsizetype row = 0; row < rows.size(); ++row) {
                if (oldPlaces->at(row) >= 0)
                    updateKeptRow(row, rows);
            }
        }
        if (m_rows.size() != oldCount)
            emit countChanged();
        if (rowsCameOrWent)
            emit rowsSettled();
    }

    // Takes the new list place by place, for a list that now shows other
    // records altogether (another app's grants): each row that stands where
    // a row stood is changed there, announcing the roles that differ, so a
    // view keeps the delegate it made for that place; rows past the old end
    // are inserted, old rows past the new end removed. A view's row at a
    // place then shows another record: only for lists where no row is
    // followed across the change.
    void setRowsByPlace(QList<Row> rows)
    {
        QList<QString> ids;
        ids.reserve(rows.size());
        for (const Row &row : std::as_const(rows))
            ids.append(m_id(row));
        const qsizetype oldCount = m_rows.size();
        const qsizetype common = std::min(oldCount, rows.size());
        for (qsizetype row = 0; row < common; ++row) {
            m_ids[row] = ids.at(row);
            updateKeptRow(row, rows);
        }
        const bool rowsCameOrWent = rows.size() != oldCount;
        if (rowsCameOrWent)
            emit rowsUnsettled();
        if (rows.size() < oldCount) {
            beginRemoveRows(QModelIndex(), int(common), int(oldCount - 1));
            m_rows.resize(common);
            m_ids.resize(common);
            endRemoveRows();
        } else if (rows.size() > oldCount) {
            beginInsertRows(QModelIndex(), int(oldCount), int(rows.size() - 1));
            for (qsizetype row = oldCount; row < rows.size(); ++row)
                m_rows.append(take(rows, row));
            m_ids = ids;
            endInsertRows();
        }
        m_uniqueIds = QSet<QString>(ids.cbegin(), ids.cend()).size() == ids.size();
        if (rowsCameOrWent) {
            emit countChanged();
            emit rowsSettled();
        }
    }

    // Changes rows where they stand, for an edit that leaves every other row
    // as it is (a trust mark: one app's rows): `edit(row, changed)` says
    // whether the row stays as it is, takes the value it put in `changed`,
    // or leaves. A changed row announces only the roles that changed; rows
    // that leave are removed in runs. No id is worked out and no other row
    // is compared. The edit must not change a row's id.
    template <typename Edit>
    void editRows(Edit edit)
    {
        QList<qsizetype> dropped;
        Row changed;
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            switch (edit(std::as_const(m_rows).at(row), changed)) {
            case RowFate::kept:
                break;
            case RowFate::changed:
                Q_ASSERT(m_id(changed) == m_ids.at(row));
                updateRow(row, std::move(changed));
                break;
            case RowFate::dropped:
                dropped.append(row);
                break;
            }
        }
        if (!dropped.isEmpty())
            emit rowsUnsettled();
        // From the end, so that the rows before a run keep their places.
        for (qsizetype i = dropped.size(); i > 0;) {
            qsizetype first = i - 1;
            while (first > 0 && dropped.at(first - 1) == dropped.at(first) - 1)
                --first;
            const qsizetype from = dropped.at(first);
            const qsizetype count = i - first;
            beginRemoveRows(QModelIndex(), int(from), int(from + count - 1));
            m_rows.remove(from, count);
            m_ids.remove(from, count);
            endRemoveRows();
            i = first;
        }
        if (!dropped.isEmpty()) {
            emit countChanged();
            emit rowsSettled();
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size() + m_leaving.size() - m_leavingFrom);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const qsizetype r = role - firstRole;
        if (r < 0 || r >= m_roles.size())
            return {};
        return m_roles.at(r).value(rowAt(index.row()));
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
        if (row < 0 || row >= rowCount())
            return QString();
        return row < m_rows.size() ? m_ids.at(row) : m_leavingIds.at(m_leavingFrom + row - m_rows.size());
    }

private:
    // For each new id, the row that holds it now, or -1 for an id that is new;
    // nothing when the kept rows would change their order or an id repeats
    // (then `unique` tells whether the new ids are distinct).
    std::optional<QList<qsizetype>> keptPlaces(const QList<QString> &ids, bool &unique)
    {
        unique = true;
        QList<qsizetype> oldPlaces(ids.size(), -1);
        // The common updates, a search typed or taken back, leave rows out or
        // bring them back in their order: one walk over distinct ids finds
        // the kept rows, without hashing them.
        if (m_uniqueIds && ids.size() <= m_ids.size()) {
            qsizetype next = 0;
            for (qsizetype i = 0; i < m_ids.size() && next < ids.size(); ++i) {
                if (m_ids.at(i) == ids.at(next))
                    oldPlaces[next++] = i;
            }
            if (next == ids.size())
                return oldPlaces;
            oldPlaces.fill(-1);
        }

        QHash<QString, qsizetype> newPlace;
        const auto placeNewIds = [&] {
            newPlace.reserve(ids.size());
            for (qsizetype i = 0; i < ids.size(); ++i) {
                if (newPlace.contains(ids.at(i)))
                    return false;
                newPlace.insert(ids.at(i), i);
            }
            return true;
        };
        // Ids once found distinct need no hashing again: typically the whole
        // list that a search is taken back to.
        const bool knownDistinct = !ids.isEmpty() && ids == m_distinctIds;
        if (!knownDistinct) {
            if (!placeNewIds()) {
                unique = false;
                return std::nullopt;
            }
            m_distinctIds = ids;
        }
        if (m_uniqueIds && ids.size() >= m_ids.size()) {
            qsizetype old = 0;
            for (qsizetype i = 0; i < ids.size() && old < m_ids.size(); ++i) {
                if (ids.at(i) == m_ids.at(old))
                    oldPlaces[i] = old++;
            }
            if (old == m_ids.size())
                return oldPlaces;
            oldPlaces.fill(-1);
        }
        if (knownDistinct)
            placeNewIds();
        qsizetype lastKept = -1;
        for (qsizetype i = 0; i < m_ids.size(); ++i) {
            const auto found = newPlace.constFind(m_ids.at(i));
            if (found == newPlace.cend())
                continue;
            // An earlier place, or a place another row took: reordered or repeated.
            if (*found < lastKept || oldPlaces.at(*found) >= 0)
                return std::nullopt;
            lastKept = *found;
            oldPlaces[*found] = i;
        }
        return oldPlaces;
    }

    // The row at `i`, moved out of the list when nothing else shares it.
    static Row take(QList<Row> &list, qsizetype i) { return list.isDetached() ? std::move(list[i]) : list.at(i); }

    // Walks the old and the new rows once, front to back, removing the runs
    // of neighbours whose ids left and inserting the runs that came, into a
    // list built once. At each step a view sees the rows done so far followed
    // by the old rows not reached yet, so every signal's rows are right when
    // it is sent. Kept rows still hold their old values afterwards. Tells
    // whether any row was removed or inserted.
    bool applyRowDiff(QList<Row> &rows, const QList<QString> &ids, const QList<qsizetype> &oldPlaces)
    {
        QList<bool> staying(m_rows.size(), false);
        for (const qsizetype place : oldPlaces) {
            if (place >= 0)
                staying[place] = true;
        }
        m_leaving = std::exchange(m_rows, {});
        // The new ids from the start: the rows done so far are its first ones.
        m_leavingIds = std::exchange(m_ids, ids);
        m_leavingFrom = 0;
        m_rows.reserve(rows.size());
        qsizetype next = 0;
        bool changed = false;
        while (m_leavingFrom < m_leaving.size() || next < rows.size()) {
            if (m_leavingFrom < m_leaving.size() && !staying.at(m_leavingFrom)) {
                qsizetype end = m_leavingFrom + 1;
                while (end < m_leaving.size() && !staying.at(end))
                    ++end;
                const int at = int(m_rows.size());
                if (!std::exchange(changed, true))
                    emit rowsUnsettled();
                beginRemoveRows(QModelIndex(), at, at + int(end - m_leavingFrom) - 1);
                m_leavingFrom = end;
                endRemoveRows();
            } else if (next < rows.size() && oldPlaces.at(next) < 0) {
                qsizetype end = next + 1;
                while (end < rows.size() && oldPlaces.at(end) < 0)
                    ++end;
                const int at = int(m_rows.size());
                if (!std::exchange(changed, true))
                    emit rowsUnsettled();
                beginInsertRows(QModelIndex(), at, at + int(end - next) - 1);
                for (; next < end; ++next)
                    m_rows.append(take(rows, next));
                endInsertRows();
            } else {
                // The next old row and the next new one are the same kept row.
                m_rows.append(take(m_leaving, m_leavingFrom));
                ++m_leavingFrom;
                ++next;
            }
        }
        m_leaving.clear();
        m_leavingIds.clear();
        m_leavingFrom = 0;
        return changed;
    }

    // Gives a kept row its new value, announcing the roles that changed. An
    // equal row is taken too: it shares the caller's texts and lists, so the
    // next comparison with them is quick.
    void updateKeptRow(qsizetype row, QList<Row> &rows) { updateRow(row, take(rows, row)); }
    void updateRow(qsizetype row, Row value)
    {
        QList<int> changed;
        bool equal = false;
        if constexpr (std::equality_comparable<Row>)
            equal = m_rows.at(row) == value;
        for (qsizetype r = 0; r < m_roles.size() && !equal; ++r) {
            if (m_roles.at(r).value(m_rows.at(row)) != m_roles.at(r).value(value))
                changed.append(firstRole + int(r));
        }
        m_rows[row] = std::move(value);
        if (!changed.isEmpty()) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at, changed);
        }
    }

    std::function<QString(const Row &)> m_id;
    QList<Role> m_roles;
    QList<Row> m_rows;
    // The ids of m_rows, each worked out once, and whether they are distinct.
    QList<QString> m_ids;
    bool m_uniqueIds = true;
    // The last new ids that were hashed and found distinct.
    QList<QString> m_distinctIds;
    // During an update: the old rows, of which those from m_leavingFrom on
    // are not reached yet.
    QList<Row> m_leaving;
    QList<QString> m_leavingIds;
    qsizetype m_leavingFrom = 0;
};

// An optional text as a role value: the text, or null.
inline QVariant optionalRole(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace qm
