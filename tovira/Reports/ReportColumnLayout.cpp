/*
 * Reads the titles, order and sort of a report's columns from a QHeaderView at each call; nothing
 * is cached, so a section moved or hidden since the last call is taken into account. Without a
 * header there are no titles and the default sort order applies.
 */
#include "ReportColumnLayout.h"

#include <QAbstractItemModel>
#include <QHeaderView>

ReportColumnLayout::ReportColumnLayout(QHeaderView* header)
    : m_header(header)
{
}

QString ReportColumnLayout::title(int section) const
{
    const QAbstractItemModel* model = m_header ? m_header->model() : nullptr;
    if (!model)
        return QString();
    return model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}

QStringList ReportColumnLayout::columnTitles(bool asDisplayed) const
{
    QStringList titles;
    if (!m_header)
        return titles;
    const int count = m_header->count();
    for (int position = 0; position < count; ++position) {
        // A position is a place on screen, a section is a model column: if section 2 was dragged
        // to the front, logicalIndex(0) gives 2.
        const int section = asDisplayed ? m_header->logicalIndex(position) : position;
        if (asDisplayed && m_header->isSectionHidden(section))
            continue;
        titles.append(title(section));
    }
    return titles;
}

QString ReportColumnLayout::sortColumnTitle(bool asDisplayed) const
{
    if (!m_header)
        return QString();
    return title(asDisplayed ? m_header->sortIndicatorSection() : m_defaultSortColumn);
}

Qt::SortOrder ReportColumnLayout::sortOrder(bool asDisplayed) const
{
    if (asDisplayed && m_header)
        return m_header->sortIndicatorOrder();
    return m_defaultSortOrder;
}
