#include "KeyedListModel.h"

namespace qm {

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
