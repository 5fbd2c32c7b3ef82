#pragma once

#include "CustomDataRole.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardItem>

// A cell as the report models make one: its display value and, where given, the column name and
// analyte its display rule is looked up by, a check state (-1: none) and an icon.
inline QStandardItem* reportCellItem(const QVariant& display, const QString& column = QString(),
    int analyte = -2, int checkState = -1, bool icon = false)
{
    auto* item = new QStandardItem;
    item->setData(display, Qt::DisplayRole);
    if (!column.isEmpty())
        item->setData(column, ColumnNameRole);
    if (analyte != -2)
        item->setData(analyte, AnalyteIdRole);
    if (checkState >= 0)
        item->setData(checkState, Qt::CheckStateRole);
    if (icon) {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        item->setData(QIcon(pixmap), Qt::DecorationRole);
    }
    return item;
}
