#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QHeaderView;

// Which columns of the table on show a report takes, in which order, and how it sorts them:
// as the user sees them (visible sections in visual order, with the sort indicator) or all
// columns of the model in their logical order with a default sort. The header is not owned.
class ReportColumnLayout
{
public:
    explicit ReportColumnLayout(QHeaderView* header = nullptr);

    void setHeaderView(QHeaderView* header) { m_header = header; }
    void setDefaultSortColumn(int column) { m_defaultSortColumn = column; }

    QStringList columnTitles(bool asDisplayed) const;
    QString sortColumnTitle(bool asDisplayed) const;
    Qt::SortOrder sortOrder(bool asDisplayed) const;

private:
    QString title(int section) const;

    QHeaderView* m_header = nullptr;
    int m_defaultSortColumn = 0;
    Qt::SortOrder m_defaultSortOrder = Qt::AscendingOrder;
};
