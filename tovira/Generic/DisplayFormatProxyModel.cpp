/*
 * Puts a format rule between the source model and the view, and leaves cells without a column name
 * as they are. data() passes most roles straight through; for the others it asks the source for
 * the cell's column name and analyte id, which together select the rule in the test's formatter.
 * When the test reports changed rules, announceAllChanged() makes the views read their cells
 * again.
 */
#include "DisplayFormatProxyModel.h"

#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "CustomDataRole.h"
#include "FormatRule.h"

DisplayFormatProxyModel::DisplayFormatProxyModel(QSharedPointer<CTest> test, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_test(std::move(test))
{
    if (m_test)
        connect(
            m_test.data(), &CTest::displayRulesChanged, this, &DisplayFormatProxyModel::announceAllChanged);
}

void DisplayFormatProxyModel::announceAllChanged()
{
    // An empty model sends nothing, since index(0, 0) would be invalid there.
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), { Qt::DisplayRole });
}

QVariant DisplayFormatProxyModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex source = mapToSource(index);
    // Only these roles follow the format rule; a view asks for many others per cell.
    switch (role) {
    case Qt::DisplayRole:
    case UnitsRole:
    case PrecisionRole:
    case FormatRuleRole:
    case MaxValueRole:
    case MaxLengthRole:
        break;
    default:
        return source.data(role);
    }
    const QVariant columnName = source.data(ColumnNameRole);
    // Without a column name there is no rule to look up, and without a test no formatter.
    if (!columnName.isValid() || !m_test)
        return source.data(role);
    const QVariant analyte = source.data(AnalyteIdRole);
    const int analyteId = analyte.isValid() ? analyte.toInt() : -1;
    const FormatRule rule = m_test->numberFormatter().ruleFor(columnName.toString(), analyteId);

    switch (role) {
    case Qt::DisplayRole:
        return rule.format(source.data(Qt::DisplayRole));
    case UnitsRole:
        // A rule without units, or an analyte id the test does not know, leaves the source's own
        // answer standing.
        if (analyte.isValid() && rule.isUnitized()) {
            if (const CAnalyteData* record = m_test->analytes()->byId(analyteId))
                return record->units();
        }
        return source.data(role);
    case PrecisionRole:
        return rule.precision2();
    case FormatRuleRole:
        return QVariant::fromValue(rule);
    case MaxValueRole:
        return rule.maxValue();
    case MaxLengthRole:
        return rule.maxLength();
    default:
        return source.data(role);
    }
}
