#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

// Which table a report writer asks of the experiment report models: the statistic of the rows,
// the analyte, the sample-group type, the columns in report order, the sort, the curve, the plate,
// and whether replicate-set rows and their well rows are listed.
class ReportTableOptions
{
public:
    // groupType: 0 standards, 1 controls, 2 unknowns, 3 no restriction.
    ReportTableOptions(
        const QString& analyte = QString(), int groupType = 3, const QString& rowFilter = QString());

    QString rowFilter() const { return m_rowFilter; }
    QString analyte() const { return m_analyte; }
    int groupType() const { return m_groupType; }
    QStringList columns() const { return m_columns; }
    QString sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QString standardName() const { return m_standardName; }
    bool includeReplicates() const { return m_includeReplicates; }
    QString plateName() const { return m_plateName; }
    bool includeGroupRows() const { return m_includeGroupRows; }

    void setRowFilter(const QString& rowFilter) { m_rowFilter = rowFilter; }
    void setAnalyte(const QString& analyte) { m_analyte = analyte; }
    void setGroupType(int groupType) { m_groupType = groupType; }
    void setColumns(const QStringList& columns) { m_columns = columns; }
    void setSortColumn(const QString& sortColumn) { m_sortColumn = sortColumn; }
    void setSortOrder(Qt::SortOrder sortOrder) { m_sortOrder = sortOrder; }
    void setStandardName(const QString& standardName) { m_standardName = standardName; }
    void setIncludeReplicates(bool include) { m_includeReplicates = include; }
    void setPlateName(const QString& plateName) { m_plateName = plateName; }
    void setIncludeGroupRows(bool include) { m_includeGroupRows = include; }

private:
    QString m_rowFilter;
    QString m_analyte;
    int m_groupType;
    QStringList m_columns;
    QString m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_standardName;
    bool m_includeReplicates = true;
    QString m_plateName;
    bool m_includeGroupRows = true;
};
