#include "AnalyteFilterProxyModel.h"

#include "CWellLocation.h"
#include "CustomDataRole.h"

#include <QHash>

#include <cmath>
#include <unordered_map>
#include <utility>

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
    QVariant display; // of an Other cell, as the base class compares it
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
    key.display = display;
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

// Sort keys of the source cells compared while one sort runs. The map keeps its entries in place
// as it grows, so a key handed out stays valid while the next one is added.
struct AnalyteFilterProxyModel::SortKeyCache
{
    struct IndexHash
    {
        size_t operator()(const QModelIndex& index) const { return qHash(index); }
    };
    std::unordered_map<QModelIndex, SortKey, IndexHash> keys;

    const SortKey& keyOf(const QModelIndex& index)
    {
        auto it = keys.find(index);
        if (it == keys.end())
            it = keys.emplace(index, sortKeyOf(index)).first;
        return it->second;
    }
};

AnalyteFilterProxyModel::AnalyteFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

AnalyteFilterProxyModel::~AnalyteFilterProxyModel() = default;

void AnalyteFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    SortKeyCache cache;
    SortKeyCache* const outer = std::exchange(m_sortKeys, &cache);
    QSortFilterProxyModel::sort(column, order);
    m_sortKeys = outer;
}

void AnalyteFilterProxyModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    disconnect(m_changeStarts);
    disconnect(m_changeEnds);
    // Connected before and after the base class's own handler, so that the keys it compares while
    // it places the changed rows are taken once each and forgotten when it is done.
    if (sourceModel)
        m_changeStarts = connect(sourceModel, &QAbstractItemModel::dataChanged, this, [this] {
            if (m_changeDepth++ == 0 && !m_sortKeys) {
                m_changeKeys = std::make_unique<SortKeyCache>();
                m_sortKeys = m_changeKeys.get();
            } else if (m_changeKeys) {
                // A change within the handling of another: the keys taken so far may be stale.
                m_changeKeys->keys.clear();
            }
        });
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (sourceModel)
        m_changeEnds = connect(sourceModel, &QAbstractItemModel::dataChanged, this, [this] {
            if (--m_changeDepth == 0 && m_changeKeys) {
                if (m_sortKeys == m_changeKeys.get())
                    m_sortKeys = nullptr;
                m_changeKeys.reset();
            }
        });
}

void AnalyteFilterProxyModel::sortInTurn(const QList<int>& columns, Qt::SortOrder order)
{
    if (columns.isEmpty())
        return;
    // The last column decides first, each earlier one breaks the ties left by those after it.
    m_tieColumns.clear();
    for (auto it = columns.crbegin() + 1; it != columns.crend(); ++it)
        m_tieColumns << *it;
    // The base class skips a sort by the column and order it already has.
    if (sortColumn() == columns.last() && sortOrder() == order)
        QSortFilterProxyModel::sort(-1, order);
    sort(columns.last(), order);
    m_tieColumns.clear();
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
    // The rows follow their values by themselves: the same filter again filters nothing anew.
    if (analyte == m_analyteFilter)
        return;
    m_analyteFilter = analyte;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setStatisticRowFilter(QString statistic)
{
    // The rows follow their values by themselves: the same filter again filters nothing anew.
    if (statistic == m_statisticFilter)
        return;
    m_statisticFilter = statistic;
    invalidateFilter();
}

void AnalyteFilterProxyModel::setGroupTypeRowFilter(CGroupData::GroupType type)
{
    if (type == m_groupTypeFilter)
        return;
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
    if (keyLess(left, right))
        return true;
    if (m_tieColumns.isEmpty() || keyLess(right, left))
        return false;
    for (int column : m_tieColumns) {
        const QModelIndex a = left.siblingAtColumn(column);
        const QModelIndex b = right.siblingAtColumn(column);
        if (keyLess(a, b))
            return true;
        if (keyLess(b, a))
            return false;
    }
    return false;
}

bool AnalyteFilterProxyModel::keyLess(const QModelIndex& left, const QModelIndex& right) const
{
    SortKey ownLeft;
    SortKey ownRight;
    if (!m_sortKeys) {
        ownLeft = sortKeyOf(left);
        ownRight = sortKeyOf(right);
    }
    const SortKey& a = m_sortKeys ? m_sortKeys->keyOf(left) : ownLeft;
    const SortKey& b = m_sortKeys ? m_sortKeys->keyOf(right) : ownRight;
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
    // Texts compare as the base class compares them, without asking the model again.
    if (sortRole() == Qt::DisplayRole && a.display.typeId() == QMetaType::QString
        && b.display.typeId() == QMetaType::QString) {
        const QString x = a.display.toString();
        const QString y = b.display.toString();
        return isSortLocaleAware() ? x.localeAwareCompare(y) < 0 : x.compare(y, sortCaseSensitivity()) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
