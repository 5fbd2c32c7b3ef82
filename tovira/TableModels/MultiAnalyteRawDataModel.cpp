/*
 * Turns the raw signal values of measured wells into flat table rows and marks those that break an
 * automatic flag rule. The header is set first, because its length defines the column count and so
 * the position of Exclude. Filling stores the signal name, analyte id and exclusion state in each
 * value cell; flagging and bulk exclusion then work from the cells alone. A change of the check
 * box goes to the test as a command and not into the table.
 */
#include "MultiAnalyteRawDataModel.h"

#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "WellDataItem.h"

MultiAnalyteRawDataModel::MultiAnalyteRawDataModel(QSharedPointer<CTest> test, QObject* parent)
    : RawDataTableModelBase(std::move(test), parent)
{
    // Three analytes give 4 + 3 + 1 = 8 columns, with Exclude at 7. The labels must be in place
    // before start(), since excludeColumn() is taken from the column count.
    setHorizontalHeaderLabels(QStringList { QStringLiteral("Flag"), QStringLiteral("Plate"),
                                  QStringLiteral("Location"), QStringLiteral("Well ID") }
        + m_test->analytes()->names() + QStringList { QStringLiteral("Exclude") });
    start();
}

MultiAnalyteRawDataModel::~MultiAnalyteRawDataModel() = default;

void MultiAnalyteRawDataModel::updateAnalyteTitles()
{
    // The titles follow renamed analytes; reports find their columns by these titles.
    const QStringList names = m_test->analytes()->names();
    // Bounded by the existing columns as well as by the names, so surplus names cannot overwrite
    // the "Exclude" title.
    for (int a = 0; a < names.size() && m_firstValueColumn + a < excludeColumn(); ++a) {
        QStandardItem* header = horizontalHeaderItem(m_firstValueColumn + a);
        // Only a changed title is written, which avoids needless change signals to the views.
        if (header && header->text() != names.at(a))
            header->setText(names.at(a));
    }
}

void MultiAnalyteRawDataModel::populateModel()
{
    updateAnalyteTitles();
    rebuild([this] {
        CAnalytes* analytes = m_test->analytes();
        const QList<int> analyteIds = analytes->ids();
        // No rows are added without analytes; the call to first() further down relies on this.
        if (analyteIds.isEmpty())
            return;
        const int columns = columnCount();
        const int exclude = excludeColumn();
        // Analytes added after the titles were set have no column.
        const int shown = std::min(int(analyteIds.size()), exclude - m_firstValueColumn);
        forEachMeasuredWell([&](const MeasuredWell& measured) {
            const CWellData& well = measured.data;
            const int outliers = well.outlierCount();
            // Compared with all the test's analytes, not just those with a column. With three
            // analytes, two outliers give a partial check and three a full one.
            const bool allExcluded = outliers == int(analyteIds.size());
            const Qt::CheckState check = outliers == 0 ? Qt::Unchecked
                : allExcluded                          ? Qt::Checked
                                                       : Qt::PartiallyChecked;
            // Fetched once per well, in column order, so that the loop over signal names only has
            // to look values up.
            QList<QMap<QString, double>> maps;
            for (int a = 0; a < shown; ++a)
                maps.append(well.rawSignalValues(analyteIds.at(a)));
            // The first analyte decides which rows a well gets, in ascending order of name as the
            // map's keys are sorted. A well without values for it adds no rows.
            const QStringList signalNames = well.rawSignalValues(analyteIds.first()).keys();
            for (const QString& name : signalNames) {
                const QList<QStandardItem*> row = newRow(columns, measured);
                auto cell = [&row](int c) { return static_cast<WellDataItem*>(row.at(c)); };
                for (int a = 0; a < shown; ++a) {
                    const int analyteId = analyteIds.at(a);
                    WellDataItem* value = cell(m_firstValueColumn + a);
                    // A name that this analyte's map does not hold is shown as 0.0.
                    value->setData(maps.at(a).value(name, 0.0), Qt::DisplayRole);
                    // Flagging finds its rule by this name, and removeAllFlagged() filters on it.
                    value->setColumnName(name);
                    value->setAnalyteId(analyteId);
                    const bool excluded = well.isOutlier(analyteId);
                    value->setExcluded(excluded);
                    if (excluded)
                        value->setStrikeOut();
                    value->alignRight();
                }
                cell(exclude)->setData(int(check), Qt::CheckStateRole);
                cell(0)->setExcluded(allExcluded);
                // A well excluded for every analyte is struck out across the whole row; otherwise
                // only the single excluded values are.
                for (int c = 0; allExcluded && c < columns; ++c)
                    cell(c)->setStrikeOut();
                appendRow(row);
            }
        });
    });
}

// Checks each value against the rule for its signal name and sums the row up in the first column.
// It reads what populateModel() stored, so the rows must already be filled.
void MultiAnalyteRawDataModel::determineFlaggedWells()
{
    remark([this] {
        const int last = excludeColumn();
        for (int r = 0; r < rowCount(); ++r) {
            // The descriptive columns hold no measured values, so they are only reset.
            for (int c = 0; c < m_firstValueColumn; ++c)
                markCell(static_cast<WellDataItem*>(item(r, c)), false, QString());
            bool open = false;
            bool excluded = false;
            for (int c = m_firstValueColumn; c < last; ++c) {
                auto* cell = static_cast<WellDataItem*>(item(r, c));
                const QString parameter = cell->columnName();
                AutoFlagResult result;
                // A cell without a name or a rule keeps the default result and is marked with
                // that, which replaces a mark from an earlier pass.
                if (!parameter.isEmpty() && m_test->hasAutoFlagRule(parameter))
                    result = m_test->autoFlag(cell->data(Qt::DisplayRole).toDouble(), parameter);
                markCell(cell, result.flagged, result.text);
                if (result.flagged) {
                    if (cell->isExcluded())
                        excluded = true;
                    else
                        open = true;
                }
            }
            // State 0 means a flagged value is still included, 1 that the flagged values are all
            // excluded, 2 that none is flagged. A row with one flagged value of each kind gets 0.
            setFlagState(static_cast<WellDataItem*>(item(r, 0)), open ? 0 : excluded ? 1 : 2);
        }
    });
}

bool MultiAnalyteRawDataModel::removeAllFlagged(const QString& statistic)
{
    // The filter holds the name by reference, so it must not be kept beyond this call.
    return excludeFlaggedCells(m_firstValueColumn, excludeColumn(), [&statistic](const QStandardItem* cell) {
        return statistic.isEmpty() || cell->data(ColumnNameRole).toString() == statistic;
    });
}

Qt::ItemFlags MultiAnalyteRawDataModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == excludeColumn() && mayExclude())
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool MultiAnalyteRawDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || holds(index, value, role))
        return false;
    // The check box is the only cell that can be changed; other columns and roles are refused.
    if (index.column() != excludeColumn() || role != Qt::CheckStateRole)
        return false;
    // Analyte -1: every analyte for which the well has a response.
    return m_test->executeCommand(Commands::selectOutliers(index.data(PlateIdRole).toInt(),
        { { index.data(WellLocationRole).value<CWellLocation>(), value.toInt() == Qt::Checked } },
        m_test->plates(), -1));
}
