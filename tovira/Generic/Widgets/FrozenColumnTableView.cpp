/*
 * Lays a second table over the left edge of this one and keeps the two in step. Both share one
 * model and one selection, and signals carry row heights, the frozen column's width, vertical
 * scrolling and the sort indicator across. setModel prepares the overlay, and its place is
 * computed again whenever the view or the frozen column changes size. Cursor movement and
 * scrolling are adjusted for the part of the view that the overlay covers.
 */
#include "FrozenColumnTableView.h"

#include <QHeaderView>
#include <QScrollBar>

FrozenColumnTableView::FrozenColumnTableView(QWidget* parent)
    : QCopyableTableView(parent)
    , m_frozenView(new QTableView(this))
{
    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenColumnTableView::updateSectionWidth);
    connect(
        verticalHeader(), &QHeaderView::sectionResized, this, &FrozenColumnTableView::updateSectionHeight);
    // The two scroll bars set each other. This ends after one round, because setting a value
    // already held emits nothing; the sort indicators below work the same way.
    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_frozenView->horizontalHeader(),
        &QHeaderView::setSortIndicator);
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, horizontalHeader(),
        &QHeaderView::setSortIndicator);
}

void FrozenColumnTableView::setModel(QAbstractItemModel* model)
{
    QCopyableTableView::setModel(model);
    m_frozenView->setModel(model);
    // Must follow both setModel calls, since each gives its view a new selection model and would
    // undo the sharing.
    m_frozenView->setSelectionModel(selectionModel());
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    m_frozenView->verticalHeader()->hide();
    m_frozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->setSortingEnabled(isSortingEnabled());
    m_frozenView->setStyleSheet(QStringLiteral("QTableView { border: none; }"));

    const int columns = model ? model->columnCount() : 0;
    // With four columns, 1 to 3 are hidden in the overlay and column 0 takes this view's width. A
    // null model counts as no columns.
    for (int column = m_frozenColumns; column < columns; ++column)
        m_frozenView->setColumnHidden(column, true);
    for (int column = 0; column < m_frozenColumns && column < columns; ++column)
        m_frozenView->setColumnWidth(column, columnWidth(column));

    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the overlay are both children of this view, so the overlay has to be
    // stacked above it to be seen.
    viewport()->stackUnder(m_frozenView);
    m_frozenView->show();
    updateFrozenTableGeometry();

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The scroll bars exchange bare numbers, so both views must count in pixels: otherwise 40
    // could mean pixel 40 in one and row 40 in the other.
    m_frozenView->setVerticalScrollMode(ScrollPerPixel);
}

int FrozenColumnTableView::frozenWidth() const
{
    int width = 0;
    for (int column = 0; column < m_frozenColumns; ++column)
        width += columnWidth(column);
    return width;
}

void FrozenColumnTableView::updateFrozenTableGeometry()
{
    // The overlay has its own column header, so it starts at the top frame and spans header and
    // viewport. With a row header of 30, a frame of 1 and a column of 100, it starts at x = 31 and
    // is 99 wide.
    m_frozenView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth() - 1,
        viewport()->height() + horizontalHeader()->height());
}

void FrozenColumnTableView::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (logicalIndex >= m_frozenColumns)
        return;
    m_frozenView->setColumnWidth(logicalIndex, newSize);
    updateFrozenTableGeometry();
}

void FrozenColumnTableView::updateSectionHeight(int logicalIndex, int, int newSize)
{
    m_frozenView->setRowHeight(logicalIndex, newSize);
}

void FrozenColumnTableView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the geometry is taken from the resized viewport.
    QCopyableTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

QModelIndex FrozenColumnTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QCopyableTableView::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveLeft && current.column() >= m_frozenColumns) {
        // Keep the new cell beside the frozen column rather than under it.
        const int left = visualRect(current).topLeft().x();
        // With 100 frozen pixels, a cell at 30 and a scroll value of 200, the new value is 200 +
        // 30 - 100 = 130, which moves the cell to 100, right beside the overlay.
        const int frozen = frozenWidth();
        if (left < frozen)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozen);
    }
    return current;
}

void FrozenColumnTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Cells of the frozen column are in view at any horizontal position, so a request for one
    // leaves the scroll bars alone.
    if (index.column() >= m_frozenColumns)
        QCopyableTableView::scrollTo(index, hint);
}
