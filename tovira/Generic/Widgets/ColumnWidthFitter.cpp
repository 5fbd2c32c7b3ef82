/*
 * Gives a tree view's columns the width their content asks while the viewport has room, and
 * narrows the widest ones when it has not. After start() has fitted once, signals and viewport
 * resizes only note what changed and schedule one deferred pass. That pass either measures anew in
 * fitNow(), or lets widenForCellsOnShow() look at changed and newly shown cells, which can only
 * raise a width. applyWidths() then has fit() share out the viewport. m_wanted holds the width
 * asked per logical column; while it is empty, nothing has been fitted.
 */
#include "ColumnWidthFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>

ColumnWidthFitter::ColumnWidthFitter(QTreeView* view)
    : QObject(view)
    , m_view(view)
{
    m_view->setUniformRowHeights(true);
    // The common height is measured by a full layout.
    m_view->doItemsLayout();
}

void ColumnWidthFitter::start()
{
    // start() may be called again: the view is hooked up once, while the model is checked and the
    // widths are fitted each time.
    if (!m_started) {
        m_started = true;
        m_viewport = m_view->viewport();
        m_view->viewport()->installEventFilter(this);
        // Rows that come into sight are measured as they come.
        connect(
            m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnWidthFitter::noteRowsOnShow);
        connect(m_view, &QTreeView::expanded, this, &ColumnWidthFitter::noteRowsOnShow);
        connect(m_view, &QTreeView::collapsed, this, &ColumnWidthFitter::noteRowsOnShow);
    }
    follow(m_view->model());
    fitNow();
}

void ColumnWidthFitter::follow(QAbstractItemModel* model)
{
    if (model == m_model)
        return;
    // Cuts only the old model's signals; those of the view and its scroll bar stay connected.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ColumnWidthFitter::noteChange);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &ColumnWidthFitter::scheduleFit);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &ColumnWidthFitter::scheduleFit);
}

void ColumnWidthFitter::scheduleFit()
{
    // A whole fit covers the smaller notes, so they are dropped, and while this flag is set
    // noteChange() and noteRowsOnShow() return at once.
    m_fitWhole = true;
    m_changes.clear();
    m_measured.clear();
    schedule();
}

void ColumnWidthFitter::noteChange(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_fitWhole)
        return;
    // An invalid corner gives no range to walk, and without earlier widths there is nothing to
    // widen.
    if (!topLeft.isValid() || !bottomRight.isValid() || m_wanted.isEmpty()) {
        scheduleFit();
        return;
    }
    // Persistent, because the model may change before the deferred pass reads them.
    m_changes.append({ QPersistentModelIndex(topLeft), QPersistentModelIndex(bottomRight) });
    schedule();
}

void ColumnWidthFitter::noteRowsOnShow()
{
    if (m_fitWhole)
        return;
    if (m_wanted.isEmpty()) {
        scheduleFit();
        return;
    }
    m_rowsOnShowChanged = true;
    schedule();
}

void ColumnWidthFitter::schedule()
{
    // A burst of changes is measured once, after it.
    if (m_pending)
        return;
    m_pending = true;
    // Runs once control is back in the event loop, and not at all if this object is gone by then.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        // Both flags are cleared before the work, so a whole fit requested while it runs gets its
        // own pass. Comparing the models catches a view that was given another one since the last
        // fit.
        const bool whole = std::exchange(m_fitWhole, false) || m_view->model() != m_model;
        if (whole)
            fitNow();
        else if (widenForCellsOnShow())
            applyWidths();
        m_changes.clear();
        m_rowsOnShowChanged = false;
    });
}

int ColumnWidthFitter::treeColumn() const
{
    // treePosition() is -1 while the tree simply stands in the first visual column.
    return m_view->treePosition() >= 0 ? m_view->treePosition() : m_view->header()->logicalIndex(0);
}

int ColumnWidthFitter::cellWidth(const QModelIndex& cell, int treeColumn) const
{
    // Cells of the tree's column are indented by their depth, as the view measures them.
    int indent = 0;
    if (cell.column() == treeColumn) {
        // With a decorated root and an indentation of 20, a cell two levels below a top-level row
        // has depth 1 + 2 = 3 and is indented by 60.
        int depth = m_view->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = cell.parent(); up.isValid() && up != m_view->rootIndex(); up = up.parent())
            ++depth;
        indent = depth * m_view->indentation();
    }
    return m_view->sizeHintForIndex(cell).width() + indent;
}

template <typename Visit> void ColumnWidthFitter::forRowsOnShow(Visit visit) const
{
    const int height = m_view->viewport()->height();
    // The row at the top, in a column on show.
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    if (!top.isValid())
        return;
    // visualRect() is empty for a cell in a hidden column, and its top of 0 would never end the
    // walk below.
    const int shownColumn = top.column();
    for (QModelIndex row = top.siblingAtColumn(0); row.isValid(); row = m_view->indexBelow(row)) {
        if (m_view->visualRect(row.siblingAtColumn(shownColumn)).top() >= height)
            break;
        visit(row);
    }
}

void ColumnWidthFitter::noteRowsMeasured()
{
    m_measured.clear();
    forRowsOnShow([this](const QModelIndex& row) { m_measured.insert(row); });
}

// Returns whether a width grew. Content that became narrower keeps its column wide until the next
// whole fit.
bool ColumnWidthFitter::widenForCellsOnShow()
{
    const QHeaderView* header = m_view->header();
    const QRect shown = m_view->viewport()->rect();
    const int tree = treeColumn();
    bool wider = false;
    auto widen = [&](const QModelIndex& cell) {
        const int column = cell.column();
        // Columns beyond the last fit have no entry in m_wanted, and hidden ones keep their 0.
        if (column >= m_wanted.size() || header->isSectionHidden(column))
            return;
        const int width = cellWidth(cell, tree);
        if (width > m_wanted.at(column)) {
            m_wanted[column] = width;
            wider = true;
        }
    };
    for (const auto& [topLeft, bottomRight] : m_changes) {
        // Since they were noted, corners may have become invalid or come under different parents.
        if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != bottomRight.parent())
            continue;
        const QModelIndex parent = topLeft.parent();
        const int lastColumn = qMin(bottomRight.column(), int(m_wanted.size()) - 1);
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QModelIndex first = m_model->index(row, 0, parent);
            if (m_view->isRowHidden(row, parent) || !m_view->visualRect(first).intersects(shown)) {
                // Measured again when it comes into sight.
                m_measured.remove(first);
                continue;
            }
            for (int column = topLeft.column(); column <= lastColumn; ++column)
                widen(m_model->index(row, column, parent));
        }
    }
    if (m_rowsOnShowChanged) {
        forRowsOnShow([&](const QModelIndex& row) {
            // Scrolling back over measured rows costs no new measuring; a row that changed out of
            // sight was taken out of the set above.
            if (m_measured.contains(row))
                return;
            m_measured.insert(row);
            for (int column = 0; column < m_wanted.size(); ++column)
                widen(row.siblingAtColumn(column));
        });
    }
    return wider;
}

void ColumnWidthFitter::fitNow()
{
    follow(m_view->model());
    if (!m_model)
        return;
    QHeaderView* header = m_view->header();
    m_wanted = QList<int>(header->count(), 0);
    m_titles = QList<int>(header->count(), 0);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        m_titles[column] = header->isHidden() ? 0 : header->sectionSizeHint(column);
        // The cast is needed because sizeHintForColumn() is protected in QTreeView but public in
        // QAbstractItemView; the call still reaches the tree view's version.
        m_wanted[column] = qMax(
            static_cast<const QAbstractItemView*>(m_view)->sizeHintForColumn(column), m_titles.at(column));
    }
    // The view measures the rows on show, and as many around them as its header's precision asks.
    noteRowsMeasured();
    applyWidths();
}

void ColumnWidthFitter::applyWidths()
{
    QHeaderView* header = m_view->header();
    // Short content such as a fit's name or the flags is never cut, only longer texts.
    const int shortText = m_view->fontMetrics().horizontalAdvance(QString(shortTextLength, QLatin1Char('0')))
        + 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 2;
    QList<int> columns;
    QList<int> wanted;
    QList<int> floors;
    const int count = qMin(int(m_wanted.size()), header->count());
    for (int column = 0; column < count; ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int content = m_wanted.at(column);
        columns.append(column);
        wanted.append(content);
        // With a title of 80 and a short text of 60, content of 300 may shrink to 80. With a title
        // of 30, content of 40 stays at 40.
        floors.append(qMin(content, qMax(m_titles.at(column), shortText)));
    }
    // The width the columns have without a horizontal scroll bar; a vertical one takes its part.
    const QList<int> widths = fit(wanted, floors, m_view->viewport()->width());
    for (int i = 0; i < columns.size(); ++i) {
        if (header->sectionSize(columns.at(i)) != widths.at(i))
            header->resizeSection(columns.at(i), widths.at(i));
    }
}

// Returns the wanted widths if they fit and the floors if even those fill the space; otherwise one
// common cap is laid on all columns, so narrow ones keep their width and the widest give way.
// Wanted widths 50, 100 and 300 with floors of 40 and 300 available get the cap 150, giving 50 +
// 100 + 150.
QList<int> ColumnWidthFitter::fit(const QList<int>& wanted, const QList<int>& floors, int available)
{
    QList<int> lows(wanted.size());
    qint64 total = 0;
    qint64 lowTotal = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        // value() gives 0 where floors is the shorter list, and no floor may exceed the width
        // wanted.
        lows[i] = std::clamp(floors.value(i), 0, qMax(0, wanted.at(i)));
        total += wanted.at(i);
        lowTotal += lows.at(i);
    }
    if (total <= available)
        return wanted;
    // An empty list has left by this return or the one before, so max_element() below has an
    // element to point to.
    if (lowTotal >= available)
        return lows;
    auto widthAt = [&](int cap, int i) { return qMax(lows.at(i), qMin(wanted.at(i), cap)); };
    auto totalAt = [&](int cap) {
        qint64 sum = 0;
        for (int i = 0; i < wanted.size(); ++i)
            sum += widthAt(cap, i);
        return sum;
    };
    // The largest common cap whose widths fit.
    int low = 0;
    int high = *std::max_element(wanted.cbegin(), wanted.cend());
    while (low < high) {
        // Rounded up, so that low moves on even when high is just one above it. A cap of 0 yields
        // the floors, which are known to fit here, so the search starts from a valid answer.
        const int middle = low + (high - low + 1) / 2;
        if (totalAt(middle) <= available)
            low = middle;
        else
            high = middle - 1;
    }
    QList<int> widths(wanted.size());
    for (int i = 0; i < wanted.size(); ++i)
        widths[i] = widthAt(low, i);
    return widths;
}

bool ColumnWidthFitter::eventFilter(QObject* watched, QEvent* event)
{
    // The widths follow the viewport's width; a change of its height alone brings rows into sight.
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            scheduleFit();
        else if (resize->size().height() > resize->oldSize().height())
            noteRowsOnShow();
    }
    // The resize is only observed and still goes on to the viewport.
    return QObject::eventFilter(watched, event);
}
