#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>

class QAbstractItemModel;
class QTreeView;

// Keeps the columns of a tree view as wide as their content and title after every change of its
// rows (a value, a sort, a filter, rows added or removed) and of its width, within the view's
// width as far as it goes: when the content is wider than the view, the widest columns give way,
// down to their titles and never below a short text, so that the others, the last one too, stay in
// sight. Every row of the view keeps one height. A change of values alone measures only the changed
// cells on show, and rows scrolled or expanded into sight are measured as they come: a column widens
// at once for a wider value on show and narrows at the next change of the rows or of the view's width.
class ColumnWidthFitter : public QObject
{
    Q_OBJECT

public:
    // Content of up to this many digits' width keeps its whole width.
    static constexpr int shortTextLength = 16;

    // Owned by the view.
    explicit ColumnWidthFitter(QTreeView* view);

    // Fits the columns now and after every change from here on.
    void start();
    void fitNow();

    // The widths for the wanted widths of the columns, each no narrower than its floor, within the
    // width available as far as the floors allow: the widest columns are cut to one common width.
    static QList<int> fit(const QList<int>& wanted, const QList<int>& floors, int available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QAbstractItemModel* model);
    void scheduleFit();
    void noteChange(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void noteRowsOnShow();
    void schedule();
    // Raises the wanted width of each column to its cells among the changed ones on show and the rows
    // on show not measured yet; true when one grew.
    bool widenForCellsOnShow();
    // Sets the sections from the wanted widths and the titles of the last fit.
    void applyWidths();
    int treeColumn() const;
    // The width the view measures for the cell, its indentation in the tree's column included.
    int cellWidth(const QModelIndex& cell, int treeColumn) const;
    // Calls visit with the first cell of each row on show, top down.
    template <typename Visit> void forRowsOnShow(Visit visit) const;
    void noteRowsMeasured();

    QTreeView* m_view;
    // Compared, never called: the filter still sees events while the view is being destroyed.
    const QObject* m_viewport = nullptr;
    QAbstractItemModel* m_model = nullptr;
    bool m_started = false;
    bool m_pending = false;
    // Set when rows, sort, filter or width changed since the last fit; when only values changed, the
    // changed ranges are measured instead.
    bool m_fitWhole = false;
    QList<QPair<QPersistentModelIndex, QPersistentModelIndex>> m_changes;
    // Set when rows came into sight since the last measuring.
    bool m_rowsOnShowChanged = false;
    // The rows measured since the last fit, by their first cell; emptied with every change of rows.
    QSet<QModelIndex> m_measured;
    // The content width of each column since the last fit and its title's width, by logical index.
    QList<int> m_wanted;
    QList<int> m_titles;
};
