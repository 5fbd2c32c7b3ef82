#include "ColumnWidthFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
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
    if (!m_started) {
        m_started = true;
        m_viewport = m_view->viewport();
        m_view->viewport()->installEventFilter(this);
    }
    follow(m_view->model());
    fitNow();
}

void ColumnWidthFitter::follow(QAbstractItemModel* model)
{
    if (model == m_model)
        return;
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
    m_fitWhole = true;
    m_changes.clear();
    schedule();
}

void ColumnWidthFitter::noteChange(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_fitWhole)
        return;
    if (!topLeft.isValid() || !bottomRight.isValid() || m_wanted.isEmpty()) {
        scheduleFit();
        return;
    }
    m_changes.append({ QPersistentModelIndex(topLeft), QPersistentModelIndex(bottomRight) });
    schedule();
}

void ColumnWidthFitter::schedule()
{
    // A burst of changes is measured once, after it.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        const bool whole = std::exchange(m_fitWhole, false);
        if (whole || changedCellIsWider())
            fitNow();
        m_changes.clear();
    });
}

bool ColumnWidthFitter::changedCellIsWider() const
{
    if (m_view->model() != m_model)
        return true;
    const QHeaderView* header = m_view->header();
    const QRect shown = m_view->viewport()->rect();
    const int treeColumn = m_view->treePosition() >= 0 ? m_view->treePosition() : header->logicalIndex(0);
    for (const auto& [topLeft, bottomRight] : m_changes) {
        if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != bottomRight.parent())
            continue;
        const QModelIndex parent = topLeft.parent();
        // Cells of the tree's column are indented by their depth, as the view measures them.
        int depth = m_view->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = parent; up.isValid() && up != m_view->rootIndex(); up = up.parent())
            ++depth;
        const int lastColumn = qMin(bottomRight.column(), int(m_wanted.size()) - 1);
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QModelIndex first = m_model->index(row, 0, parent);
            if (m_view->isRowHidden(row, parent) || !m_view->visualRect(first).intersects(shown))
                continue;
            for (int column = topLeft.column(); column <= lastColumn; ++column) {
                if (header->isSectionHidden(column))
                    continue;
                const QModelIndex cell = m_model->index(row, column, parent);
                const int indent = column == treeColumn ? depth * m_view->indentation() : 0;
                if (m_view->sizeHintForIndex(cell).width() + indent > m_wanted.at(column))
                    return true;
            }
        }
    }
    return false;
}

void ColumnWidthFitter::fitNow()
{
    follow(m_view->model());
    if (!m_model)
        return;
    QHeaderView* header = m_view->header();
    // Short content such as a fit's name or the flags is never cut, only longer texts.
    const int shortText = m_view->fontMetrics().horizontalAdvance(QString(shortTextLength, QLatin1Char('0')))
        + 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 2;
    QList<int> columns;
    QList<int> wanted;
    QList<int> floors;
    m_wanted = QList<int>(header->count(), 0);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(column);
        const int content
            = qMax(static_cast<const QAbstractItemView*>(m_view)->sizeHintForColumn(column), title);
        columns.append(column);
        wanted.append(content);
        m_wanted[column] = content;
        floors.append(qMin(content, qMax(title, shortText)));
    }
    // The width the columns have without a horizontal scroll bar; a vertical one takes its part.
    const QList<int> widths = fit(wanted, floors, m_view->viewport()->width());
    for (int i = 0; i < columns.size(); ++i) {
        if (header->sectionSize(columns.at(i)) != widths.at(i))
            header->resizeSection(columns.at(i), widths.at(i));
    }
}

bool ColumnWidthFitter::resizeChangesFit(const QResizeEvent* event) const
{
    if (event->size().width() != event->oldSize().width())
        return true;
    // Every row is measured (below zero), or only those on show (zero).
    const int measured = m_view->header()->resizeContentsPrecision();
    if (measured <= 0)
        return measured == 0;
    const QAbstractItemModel* model = m_view->model();
    const int rowHeight = model ? m_view->visualRect(model->index(0, 0, m_view->rootIndex())).height() : 0;
    return rowHeight > 0 && qMax(event->size().height(), event->oldSize().height()) / rowHeight >= measured;
}

QList<int> ColumnWidthFitter::fit(const QList<int>& wanted, const QList<int>& floors, int available)
{
    QList<int> lows(wanted.size());
    qint64 total = 0;
    qint64 lowTotal = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        lows[i] = std::clamp(floors.value(i), 0, qMax(0, wanted.at(i)));
        total += wanted.at(i);
        lowTotal += lows.at(i);
    }
    if (total <= available)
        return wanted;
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
    // The widths follow the viewport's width; its height alone changes the rows measured only
    // when more rows than those measured are on show.
    if (watched == m_viewport && event->type() == QEvent::Resize
        && resizeChangesFit(static_cast<QResizeEvent*>(event)))
        scheduleFit();
    return QObject::eventFilter(watched, event);
}
