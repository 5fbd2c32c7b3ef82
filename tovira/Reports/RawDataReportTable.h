#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <Qt>

#include <memory>

class AnalyteFilterProxyModel;
class CTest;
class QStandardItemModel;
class RawDataTableModelBase;

// The raw-data table of a report: a fresh raw-data model of the test (single- or multi-analyte),
// its rows of one analyte or one raw signal name, sorted, with the named columns in the named
// order. Rows are chosen on the full model by its roles before any column is taken, so hidden or
// moved columns never change which rows a block gets; only titles the model has become columns.
class RawDataReportTable
{
public:
    RawDataReportTable(QSharedPointer<CTest> test, bool singleAnalyte);
    ~RawDataReportTable();

    void setColumns(const QStringList& columns, const QString& sortColumn, Qt::SortOrder order);

    // The columns that the model has, in the order asked.
    QStringList titles() const { return m_titles; }

    // A new table of the rows whose analyte (single-analyte) or raw signal name (multi-analyte)
    // is exactly filter, every row when it is empty.
    std::unique_ptr<QStandardItemModel> rows(const QString& filter) const;

private:
    bool m_singleAnalyte;
    std::unique_ptr<RawDataTableModelBase> m_source;
    std::unique_ptr<AnalyteFilterProxyModel> m_proxy;
    QList<int> m_sourceColumns;
    QStringList m_titles;
};
