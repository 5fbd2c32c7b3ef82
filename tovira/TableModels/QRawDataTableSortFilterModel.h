#pragma once

#include <QSortFilterProxyModel>

// Sorts well names by row, then column ("A2" before "A10"); other cells as the base does.
class QRawDataTableSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit QRawDataTableSortFilterModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
