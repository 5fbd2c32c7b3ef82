/*
 * Thins a dragged rectangle of wells to regularly spaced rows and columns before it reaches the
 * selection model. The view finds the cells at the rectangle's corners, and the static function
 * works out the selection from them without using the view's state.
 */
#include "QPlateTableView.h"

#include <QGuiApplication>

QPlateTableView::QPlateTableView(QWidget* parent)
    : QTableView(parent)
{
}

QItemSelection QPlateTableView::thinnedSelection(const QAbstractItemModel* model, const QModelIndex& corner1,
    const QModelIndex& corner2, int rowSkip, int columnSkip, Qt::KeyboardModifiers modifiers)
{
    QItemSelection selection;
    if (!model || !corner1.isValid() || !corner2.isValid())
        return selection;
    // The corners may come in either order, so the bounds are sorted first.
    const int lowRow = qMin(corner1.row(), corner2.row());
    const int highRow = qMax(corner1.row(), corner2.row());
    const int lowColumn = qMin(corner1.column(), corner2.column());
    const int highColumn = qMax(corner1.column(), corner2.column());
    const QModelIndex parent = corner1.parent();
    selection.select(model->index(lowRow, lowColumn, parent), model->index(highRow, highColumn, parent));

    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (columnSkip <= 0 && rowSkip <= 0 && !alt)
        return selection;
    // Alt takes every second row and column and overrides both skips. Otherwise a skip of 2 gives
    // a step of 3, so columns 3 to 9 keep 3, 6 and 9.
    const int columnStep = alt ? 2 : qMax(0, columnSkip) + 1;
    const int rowStep = alt ? 2 : qMax(0, rowSkip) + 1;
    for (int column = lowColumn; column <= highColumn; ++column) {
        if ((column - lowColumn) % columnStep != 0) {
            selection.merge(
                QItemSelection(model->index(lowRow, column, parent), model->index(highRow, column, parent)),
                QItemSelectionModel::Deselect);
        }
    }
    // Rows are taken out of what the columns left, so only crossings remain: Alt over 4 by 4 wells
    // keeps 4 of 16.
    for (int row = lowRow; row <= highRow; ++row) {
        if ((row - lowRow) % rowStep != 0) {
            selection.merge(
                QItemSelection(model->index(row, lowColumn, parent), model->index(row, highColumn, parent)),
                QItemSelectionModel::Deselect);
        }
    }
    return selection;
}

void QPlateTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    // A corner outside the cells gives row or column -1 and so an invalid index, which makes the
    // selection empty.
    const QModelIndex first = model()->index(rowAt(rect.top()), columnAt(rect.left()), rootIndex());
    const QModelIndex second = model()->index(rowAt(rect.bottom()), columnAt(rect.right()), rootIndex());
    selectionModel()->select(thinnedSelection(model(), first, second, m_rowSkip, m_columnSkip,
                                 QGuiApplication::keyboardModifiers()),
        command);
}
