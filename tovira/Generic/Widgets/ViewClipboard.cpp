/*
 * Turns a view's selection into separated text and lays clipboard text back onto its cells.
 * Copying writes the header first and then walks the model depth first, with one context carrying
 * the text and the line state through the recursion. Pasting collects the editable target cells
 * before it writes any, because the role of a write depends on its place in the batch.
 */
#include "ViewClipboard.h"

#include "CustomDataRole.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMap>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace {

bool isColumnHidden(const QAbstractItemView* view, int column)
{
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->isColumnHidden(column);
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->isColumnHidden(column);
    return false;
}

QString cellText(const QAbstractItemView* view, const QModelIndex& index, const QLocale& locale)
{
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant checkState = index.data(Qt::CheckStateRole);
    // A cell with only a check box copies as "true" when checked and as an empty field otherwise;
    // if it also has a display value, that is copied instead.
    if (checkState.isValid() && !display.isValid())
        return checkState.toInt() == Qt::Checked ? QStringLiteral("true") : QString();
    // Going through the delegate copies the text as the view formats it, but in the locale given.
    if (const auto* delegate = qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        return delegate->displayText(display, locale);
    return display.toString();
}

// Lives for one copy call only: the pointers are borrowed and the separator refers to the caller's
// string.
struct CopyContext
{
    const QAbstractItemView* view;
    const QAbstractItemModel* model;
    const QItemSelectionModel* selection;
    bool includeHiddenColumns;
    bool wholeTable;
    const QString& separator;
    QLocale locale;
    QString text;
    // A line has been written (even one of empty fields) and wants its line feed.
    bool lineOpen = false;
};

bool columnShown(const CopyContext& ctx, int column)
{
    return ctx.includeHiddenColumns || !isColumnHidden(ctx.view, column);
}

// Appends the rows under parent, each followed by its children. An open line gets its line feed
// when the next row is visited, selected or not, and skipped rows add no blank lines: with rows 0
// and 2 of four selected, holding "a" and "c", the text is "a\nc\n".
void copyRows(CopyContext& ctx, const QModelIndex& parent)
{
    const int rows = ctx.model->rowCount(parent);
    const int columns = ctx.model->columnCount(parent);
    for (int row = 0; row < rows; ++row) {
        if (ctx.lineOpen) {
            ctx.text += QLatin1Char('\n');
            ctx.lineOpen = false;
        }
        bool firstCell = true;
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = ctx.model->index(row, column, parent);
            if (!columnShown(ctx, column) || !(ctx.wholeTable || ctx.selection->isSelected(index)))
                continue;
            // Goes by the cell count, not by the text so far, so an empty first field still gets
            // its separator and later fields keep their columns.
            if (!firstCell)
                ctx.text += ctx.separator;
            firstCell = false;
            ctx.text += cellText(ctx.view, index, ctx.locale);
        }
        // One line per row with copied cells, even when all of them are empty, so
        // that the rows keep their places when pasted.
        if (!firstCell)
            ctx.lineOpen = true;
        // Children hang under column 0, whichever cells of the row are selected.
        const QModelIndex first = ctx.model->index(row, 0, parent);
        if (ctx.model->hasChildren(first))
            copyRows(ctx, first);
    }
}

} // namespace

QString copyTableSelection(QAbstractItemView* view, bool includeHiddenColumns, bool wholeTable,
    const QString& separator, const QLocale& locale)
{
    if (!view || !view->model() || !view->selectionModel())
        return QString();
    const QItemSelectionModel* selection = view->selectionModel();
    if (!wholeTable && selection->selection().isEmpty())
        return QString();
    const QAbstractItemModel* model = view->model();
    // Without top-level rows not even the header is copied.
    if (model->rowCount() == 0)
        return QString();

    QLocale numberLocale = locale;
    // Grouped digits such as "1,234" could be taken for text or split when pasted elsewhere.
    numberLocale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    CopyContext ctx { view, model, selection, includeHiddenColumns, wholeTable, separator, numberLocale,
        QString() };

    // A header text that is empty takes no separator after it.
    bool headerLine = false;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!columnShown(ctx, column) || !(wholeTable || selection->isColumnSelected(column, QModelIndex())))
            continue;
        if (!ctx.text.isEmpty() && !ctx.text.endsWith(separator))
            ctx.text += separator;
        headerLine = true;
        ctx.text += model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    ctx.lineOpen = headerLine;

    copyRows(ctx, QModelIndex());
    return ctx.text;
}

void copySelectionToClipboard(QAbstractItemView* view)
{
    // The C locale gives a decimal point whatever the system's settings.
    QGuiApplication::clipboard()->setText(
        copyTableSelection(view, false, false, QStringLiteral("\t"), QLocale::c()));
}

void pasteIntoTable(QAbstractItemView* view)
{
    if (!view || !view->model() || !view->selectionModel())
        return;
    const QItemSelection selection = view->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // Only the first range sets the starting cell; its size doesn't limit how much is pasted.
    const QItemSelectionRange& range = selection.first();
    if (!range.isValid() || range.isEmpty())
        return;
    const int startRow = range.top();
    const int startColumn = range.left();

    // Only the final line break goes: a leading empty field is a real field, and
    // spreadsheets end their lines with "\r\n".
    QString text = QGuiApplication::clipboard()->text();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);

    QAbstractItemModel* model = view->model();
    const int rowCount = model->rowCount();
    const int columnCount = model->columnCount();
    // The map sorts by row and then column, which settles which cell is written first and which
    // last.
    QMap<QModelIndex, QVariant> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        const int row = startRow + i;
        if (row >= rowCount)
            break;
        for (int j = 0; j < fields.size(); ++j) {
            const int column = startColumn + j;
            // Fields past the edge are dropped, as the table doesn't grow: three fields pasted at
            // column 4 of 6 fill columns 4 and 5.
            if (column >= columnCount)
                break;
            const QModelIndex index = model->index(row, column);
            // A read-only cell uses up its field, so the fields after it stay in their columns.
            if (model->flags(index) & Qt::ItemIsEditable)
                values.insert(index, QVariant(fields.at(j)));
        }
    }

    // A lone value can't be both first and last of a batch, so it goes in as an ordinary edit.
    if (values.size() == 1) {
        model->setData(values.firstKey(), values.first(), Qt::EditRole);
        return;
    }
    int n = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
        // Four values are sent as first, next, next, last; two as first, last.
        const int role = n == 0 ? PasteFirstRole : (n == values.size() - 1 ? PasteLastRole : PasteNextRole);
        model->setData(it.key(), it.value(), role);
    }
}

void pasteIntoEditableTable(QAbstractItemView* view)
{
    // A view without edit triggers counts as read-only here, even if its model's cells are
    // editable.
    if (view && view->editTriggers() != QAbstractItemView::NoEditTriggers)
        pasteIntoTable(view);
}
