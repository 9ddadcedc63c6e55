/*
 * Looks rows up by id and back through the subclass's idOfRow(), so answers given during an update
 * match the rows a view sees at that step.
 */
#include "KeyedListModel.h"

#include "CountText.h"

namespace qm {

QString KeyedListModel::countText() const
{
    return m_singular.isEmpty() ? QString() : CountText::of(count(), m_singular, m_plural);
}

void KeyedListModel::setCountNoun(const QString &singular, const QString &plural)
{
    m_singular = singular;
    m_plural = plural;
    emit countChanged();
}

// A linear walk in which the first match wins if ids repeat.
int KeyedListModel::indexOf(const QString &id) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (idOfRow(row) == id)
            return row;
    }
    return -1;
}

QString KeyedListModel::idAt(int row) const
{
    return idOfRow(row);
}

} // namespace qm
