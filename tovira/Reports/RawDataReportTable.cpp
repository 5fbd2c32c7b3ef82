/*
 * Chains a source model, a proxy that filters and sorts it, and a plain copy of the result. The
 * constructor links source and proxy, setColumns turns titles into source column numbers and sorts
 * the proxy, and rows sets the filter and copies the remaining cells into a new model. setColumns
 * has to run before rows for any column to appear, and rows, although const, changes the filter of
 * the shared proxy.
 */
#include "RawDataReportTable.h"

#include "AnalyteFilterProxyModel.h"
#include "MultiAnalyteRawDataModel.h"
#include "SingleAnalyteRawDataTableModel.h"

#include <QStandardItemModel>

RawDataReportTable::RawDataReportTable(QSharedPointer<CTest> test, bool singleAnalyte)
    : m_singleAnalyte(singleAnalyte)
    , m_proxy(std::make_unique<AnalyteFilterProxyModel>())
{
    if (singleAnalyte) {
        m_source = std::make_unique<SingleAnalyteRawDataTableModel>(std::move(test));
    } else {
        auto multi = std::make_unique<MultiAnalyteRawDataModel>(std::move(test));
        // Has to be read before the move below, which leaves multi null.
        m_proxy->setStatisticColumn(multi->statisticColumn());
        m_source = std::move(multi);
    }
    m_proxy->setSourceModel(m_source.get());
}

// Defined here because the header only forward-declares the model types. The proxy is declared
// after the source and so is destroyed first, while its source still exists.
RawDataReportTable::~RawDataReportTable() = default;

void RawDataReportTable::setColumns(
    const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    m_sourceColumns.clear();
    m_titles.clear();
    auto sourceColumn = [this](const QString& title) {
        for (int c = 0; c < m_source->columnCount(); ++c) {
            if (m_source->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        }
        return -1;
    };
    for (const QString& title : columns) {
        const int c = sourceColumn(title);
        // Unknown and repeated titles are dropped: asking for A, X, A of a model that has only A
        // gives one column.
        if (c < 0 || m_sourceColumns.contains(c))
            continue;
        m_sourceColumns.append(c);
        m_titles.append(title);
    }
    // A sort column that is not reported leaves the model's order.
    const int sortSource = m_titles.contains(sortColumn) ? sourceColumn(sortColumn) : -1;
    m_proxy->sort(sortSource, order);
}

std::unique_ptr<QStandardItemModel> RawDataReportTable::rows(const QString& filter) const
{
    if (m_singleAnalyte)
        m_proxy->setAnalyteRowFilter(filter);
    else
        m_proxy->setStatisticRowFilter(filter);
    auto table = std::make_unique<QStandardItemModel>(m_proxy->rowCount(), int(m_sourceColumns.size()));
    table->setHorizontalHeaderLabels(m_titles);
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        for (int c = 0; c < m_sourceColumns.size(); ++c) {
            // Source column numbers are used directly on the proxy, so the proxy must keep the
            // source's column positions. With m_sourceColumns {4, 1}, table cell (0, 0) comes from
            // proxy column 4.
            const QModelIndex source = m_proxy->index(r, m_sourceColumns.at(c));
            table->setItemData(table->index(r, c), m_proxy->itemData(source));
        }
    }
    return table;
}
