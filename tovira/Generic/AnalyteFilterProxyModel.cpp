#include "AnalyteFilterProxyModel.h"

#include "CWellLocation.h"
#include "CustomDataRole.h"

#include <cmath>

namespace {

// Sort categories, ranked before any comparison inside one, so that a column that mixes kinds
// still sorts by a strict weak ordering.
enum class SortKind { WellName = 0, Number = 1, CheckState = 2, FlagState = 3, Other = 4 };

struct SortKey
{
    SortKind kind = SortKind::Other;
    double number = 0.0;
    CWellLocation well;
    int state = 0;
};

SortKey sortKeyOf(const QModelIndex& index)
{
    SortKey key;
    const QVariant display = index.data(Qt::DisplayRole);
    const QString text = display.toString();
    if (CWellLocation::isValidName(text)) {
        key.kind = SortKind::WellName;
        key.well = CWellLocation(text);
        return key;
    }
    bool isNumber = false;
    const double number = display.isValid() ? display.toDouble(&isNumber) : 0.0;
    if (isNumber) {
        key.kind = SortKind::Number;
        key.number = number;
        return key;
    }
    const QVariant check = index.data(Qt::CheckStateRole);
    if (text.isEmpty() && check.isValid()) {
        key.kind = SortKind::CheckState;
        key.state = check.toInt();
        return key;
    }
    const QVariant flag = index.data(FlagStateRole);
    if (flag.isValid()) {
        key.kind = SortKind::FlagState;
        key.state = flag.toInt();
        return key;
    }
    return key;
}

// NaN sorts after every number, so the order stays strict.
bool numberLess(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return a < b;
}

} // namespace

AnalyteFilterProxyModel::AnalyteFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void AnalyteFilterProxyModel::setAnalyteColumn(int column)
{
    m_analyteColumn = column;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setStatisticColumn(int column)
{
    m_statisticColumn = column;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setAnalyteRowFilter(QString analyte)
{
    m_analyteFilter = analyte;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setStatisticRowFilter(QString statistic)
{
    m_statisticFilter = statistic;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setGroupTypeRowFilter(CGroupData::GroupType type)
{
    m_groupTypeFilter = type;
    invalidateFilter();
}

bool AnalyteFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    const QAbstractItemModel* source = sourceModel();
    if (!m_analyteFilter.isEmpty()) {
        const QModelIndex cell = source->index(sourceRow, m_analyteColumn, sourceParent);
        if (cell.data(AnalyteNameRole).toString() != m_analyteFilter)
            return false;
    }
    if (!m_statisticFilter.isEmpty()) {
        const QModelIndex cell = source->index(sourceRow, m_statisticColumn, sourceParent);
        if (cell.data(ColumnNameRole).toString() != m_statisticFilter)
            return false;
    }
    if (m_groupTypeFilter != CGroupData::Blank) {
        const QVariant value = source->index(sourceRow, m_groupColumn, sourceParent).data(GroupDataRole);
        const int type = value.metaType() == QMetaType::fromType<CGroupData>()
            ? value.value<CGroupData>().type()
            : int(CGroupData::Blank);
        if (type != m_groupTypeFilter)
            return false;
    }
    return true;
}

bool AnalyteFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const SortKey a = sortKeyOf(left);
    const SortKey b = sortKeyOf(right);
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case SortKind::WellName:
        return a.well < b.well;
    case SortKind::Number:
        return numberLess(a.number, b.number);
    case SortKind::CheckState:
    case SortKind::FlagState:
        return a.state < b.state;
    case SortKind::Other:
        break;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
