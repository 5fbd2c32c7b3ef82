#pragma once

#include <QLocale>
#include <QString>

class QAbstractItemView;

// Tables and trees copy their selection as tab-separated lines, ready for a
// spreadsheet, and take tab-separated text on Paste.

// The text of the view's selection: a header line when whole columns are selected,
// then one line per row with a selected cell in a shown column; child rows follow
// their parent whether expanded or not.
QString copyTableSelection(QAbstractItemView* view, bool includeHiddenColumns, bool wholeTable,
    const QString& separator, const QLocale& locale);

// Lays the clipboard text onto the editable top-level cells from the selection's
// top-left cell. Several cells are set with the paste batch roles so that a model can
// apply them as one undo command.
void pasteIntoTable(QAbstractItemView* view);

// pasteIntoTable, for views that allow editing at all.
void pasteIntoEditableTable(QAbstractItemView* view);

// Copies the view's selection to the clipboard in the program's format.
void copySelectionToClipboard(QAbstractItemView* view);
