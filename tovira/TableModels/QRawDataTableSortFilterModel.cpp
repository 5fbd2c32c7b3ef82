/*
 * Compares two cells as well positions when both texts are valid well names, and otherwise leaves
 * the order to the base class.
 */
#include "QRawDataTableSortFilterModel.h"

#include "CWellLocation.h"

QRawDataTableSortFilterModel::QRawDataTableSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool QRawDataTableSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = left.data(Qt::DisplayRole).toString();
    const QString b = right.data(Qt::DisplayRole).toString();
    // Both are checked before either is parsed.
    if (CWellLocation::isValidName(a) && CWellLocation::isValidName(b))
        return CWellLocation(a) < CWellLocation(b);
    return QSortFilterProxyModel::lessThan(left, right);
}
