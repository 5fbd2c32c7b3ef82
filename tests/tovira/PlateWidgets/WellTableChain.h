#pragma once

// A well table as the plate editor shows it: the table model behind a display-format proxy and a
// plate filter, in a copyable table view; with helpers to find a well's row and paste text.

#include "DisplayFormatProxyModel.h"
#include "PlateFilterProxyModel.h"
#include "QCopyableTableView.h"
#include "ViewClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

struct WellTableChain
{
    DisplayFormatProxyModel format;
    // As the page sets it: wells in no group and later replicates hidden.
    PlateFilterProxyModel filter { false, false };
    QCopyableTableView view;

    WellTableChain(const QSharedPointer<CTest>& test, QAbstractItemModel* model)
        : format(test)
    {
        format.setSourceModel(model);
        filter.setSourceModel(&format);
        view.setModel(&filter);
    }

    // The first view row whose Row and Column cells read the well's (view-local) letter and number.
    int rowOf(const QString& letter, int number, int from = 0) const
    {
        for (int row = from; row < filter.rowCount(); ++row) {
            if (filter.index(row, 0).data().toString() == letter
                && filter.index(row, 1).data(Qt::EditRole).toInt() == number)
                return row;
        }
        return -1;
    }

    void paste(const QString& text, int row, int column)
    {
        QGuiApplication::clipboard()->setText(text);
        view.selectionModel()->select(filter.index(row, column), QItemSelectionModel::ClearAndSelect);
        pasteIntoTable(&view);
    }
};
