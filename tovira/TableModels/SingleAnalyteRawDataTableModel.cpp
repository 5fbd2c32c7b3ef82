/*
 * Builds a table of raw signal values with one row per measured well and analyte, and turns edits
 * of the exclusion cells into commands on the test. The constructor lays out the headers from the
 * test's signal names, and those headers then drive the rest: populateModel() places values by
 * header text, and determineFlaggedWells() uses the same text as the parameter name for the flag
 * rules. Each cell carries its analyte id and name, which setData() and removeFlagged() use to
 * tell apart rows of the same well. setData() writes nothing into the items itself; it only hands
 * the change to the test.
 */
#include "SingleAnalyteRawDataTableModel.h"

#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "WellDataItem.h"

#include <QHash>

SingleAnalyteRawDataTableModel::SingleAnalyteRawDataTableModel(QSharedPointer<CTest> test, QObject* parent)
    : RawDataTableModelBase(std::move(test), parent)
    , m_leadingTitles { QStringLiteral("Flag"), QStringLiteral("Plate"), QStringLiteral("Location"),
        QStringLiteral("Well ID") }
    , m_trailingTitles { QStringLiteral("Exclude"), QStringLiteral("Exclude Reason") }
{
    // The signal columns start right after the leading titles, at 4. With two signals they take
    // columns 4 and 5, Exclude is 6 and Exclude Reason is 7.
    m_firstValueColumn = int(m_leadingTitles.size());
    const QStringList signalNames = m_test->rawSignalNames();
    const QStringList titles = m_leadingTitles + signalNames + m_trailingTitles;
    for (int c = 0; c < titles.size(); ++c) {
        auto* header = new QStandardItem(titles.at(c));
        if (c >= m_firstValueColumn && c < m_firstValueColumn + signalNames.size())
            header->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, header);
    }
    m_excludeColumn = int(titles.indexOf(QStringLiteral("Exclude")));
    m_excludeReasonColumn = int(titles.indexOf(QStringLiteral("Exclude Reason")));
    // Comes last because populateModel() and determineFlaggedWells() depend on the headers and
    // column indexes set above.
    start();
}

SingleAnalyteRawDataTableModel::~SingleAnalyteRawDataTableModel() = default;

void SingleAnalyteRawDataTableModel::populateModel()
{
    rebuild([this] {
        m_rowFlagged.clear();
        const int columns = columnCount();
        // Each value goes under the column of its own name, so a well whose names differ from the
        // titles still has its Exclude cells in place; a value without a column is not shown.
        QHash<QString, int> valueColumn;
        for (int c = m_firstValueColumn; c < m_excludeColumn; ++c)
            valueColumn.insert(horizontalHeaderItem(c)->text(), c);

        // The names are collected in the order of the ids, so one index serves both lists in the
        // row loop.
        CAnalytes* analytes = m_test->analytes();
        const QList<int> analyteIds = analytes->ids();
        QStringList analyteNames;
        for (int id : analyteIds)
            analyteNames.append(analytes->byId(id)->name());

        forEachMeasuredWell([&](const MeasuredWell& measured) {
            const CWellData& well = measured.data;
            // A well yields one row per analyte, next to each other: 3 wells and 2 analytes give 6
            // rows. Exclusion is looked up per analyte, so one row of a well can be struck out
            // while its neighbour is not.
            for (int a = 0; a < analyteIds.size(); ++a) {
                const int analyteId = analyteIds.at(a);
                const bool excluded = well.isOutlier(analyteId);
                const QList<QStandardItem*> row = newRow(columns, measured);
                auto cell = [&row](int c) { return static_cast<WellDataItem*>(row.at(c)); };
                const QMap<QString, double> values = well.rawSignalValues(analyteId);
                for (auto it = values.cbegin(); it != values.cend(); ++it) {
                    const int c = valueColumn.value(it.key(), -1);
                    if (c < 0)
                        continue;
                    cell(c)->setData(it.value(), Qt::DisplayRole);
                    cell(c)->setColumnName(it.key());
                    cell(c)->alignRight();
                }
                if (m_excludeColumn >= 0)
                    cell(m_excludeColumn)
                        ->setData(int(excluded ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
                if (m_excludeReasonColumn >= 0) {
                    cell(m_excludeReasonColumn)->setData(well.outlierReason(analyteId), Qt::DisplayRole);
                    cell(m_excludeReasonColumn)->setColumnName(QStringLiteral("Exclude Reason"));
                }
                // Exclusion state and analyte go on every cell, not just the signal cells, because
                // the flag column, the analyte filter and setData() each read them from the cell
                // they are given.
                for (int c = 0; c < columns; ++c) {
                    WellDataItem* item = cell(c);
                    item->setExcluded(excluded);
                    item->setAnalyteName(analyteNames.at(a));
                    item->setAnalyteId(analyteId);
                    // The reason stays readable on an excluded row.
                    if (excluded && c != columns - 1)
                        item->setStrikeOut();
                }
                // Keeps one entry per row, in the order the rows are appended.
                m_rowFlagged.append(false);
                appendRow(row);
            }
        });
    });
}

void SingleAnalyteRawDataTableModel::determineFlaggedWells()
{
    remark([this] {
        const int rows = rowCount();
        // Resets the result of an earlier run and sizes the list to the current rows, so the
        // indexing below stays in range.
        m_rowFlagged.fill(false, rows);
        const int end = m_excludeColumn >= 0 ? m_excludeColumn : columnCount();
        for (int c = m_firstValueColumn; c < end; ++c) {
            const QString parameter = horizontalHeaderItem(c)->text();
            const bool hasRule = m_test->hasAutoFlagRule(parameter);
            for (int r = 0; r < rows; ++r) {
                auto* cell = static_cast<WellDataItem*>(item(r, c));
                const QVariant value = cell->data(Qt::DisplayRole);
                AutoFlagResult result;
                if (hasRule && value.isValid())
                    result = m_test->autoFlag(value.toDouble(), parameter);
                // Runs for unflagged cells too, so each signal cell gets its current state and not
                // only the new hits.
                markCell(cell, result.flagged, result.text);
                if (result.flagged)
                    m_rowFlagged[r] = true;
            }
        }
        for (int r = 0; r < rows; ++r) {
            auto* flag = static_cast<WellDataItem*>(item(r, 0));
            // The state is 2 for a row without flagged values, 1 for a flagged row already
            // excluded and 0 for a flagged row still included. One flagged signal is enough to
            // flag the row.
            setFlagState(flag, !m_rowFlagged.at(r) ? 2 : flag->isExcluded() ? 1 : 0);
        }
    });
}

bool SingleAnalyteRawDataTableModel::removeFlagged(const QString& analyte)
{
    // Only the signal columns are searched, the same range that determineFlaggedWells() marks.
    const int end = m_excludeColumn >= 0 ? m_excludeColumn : columnCount();
    return excludeFlaggedCells(m_firstValueColumn, end, [&analyte](const QStandardItem* cell) {
        return analyte.isEmpty() || cell->data(AnalyteNameRole).toString() == analyte;
    });
}

Qt::ItemFlags SingleAnalyteRawDataTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Exclude can only be toggled and Exclude Reason only edited as text, both just while
    // mayExclude() holds; the other columns are read-only.
    if (index.column() == m_excludeColumn && mayExclude())
        result |= Qt::ItemIsUserCheckable;
    else if (index.column() == m_excludeReasonColumn && mayExclude())
        result |= Qt::ItemIsEditable;
    return result;
}

bool SingleAnalyteRawDataTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || holds(index, value, role))
        return false;
    const int analyteId = index.data(AnalyteIdRole).toInt();
    const int plateId = index.data(PlateIdRole).toInt();
    const CWellLocation well = index.data(WellLocationRole).value<CWellLocation>();
    if (index.column() == m_excludeColumn && role == Qt::CheckStateRole) {
        // Only a full check excludes the well; unchecked and partially checked both include it.
        // The command covers this one well and analyte, and its result is returned as the outcome
        // of the edit.
        return m_test->executeCommand(Commands::selectOutliers(
            plateId, { { well, value.toInt() == Qt::Checked } }, m_test->plates(), analyteId));
    }
    if (index.column() == m_excludeReasonColumn && role == Qt::EditRole)
        return m_test->executeCommand(
            Commands::setOutlierReason(plateId, well, value.toString(), m_test->plates(), analyteId));
    return false;
}
