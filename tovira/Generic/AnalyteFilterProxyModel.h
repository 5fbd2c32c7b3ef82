#pragma once

#include "CGroupData.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <memory>

// Shows the rows of one analyte, one statistic and one sample-group type, and sorts well names,
// numbers, check states and flag states in their natural order.
class AnalyteFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AnalyteFilterProxyModel(QObject* parent = nullptr);
    ~AnalyteFilterProxyModel() override;

    // Each source row's sort key is taken once per sort, and once per change of the source's values
    // the base class places anew, not once per comparison.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel* sourceModel) override;
    // Sorts in one pass as stable sorts by each of the columns in turn would: rows end up ordered by
    // the last column, ties by the one before it, and so on.
    void sortInTurn(const QList<int>& columns, Qt::SortOrder order = Qt::AscendingOrder);

    void setAnalyteColumn(int column);
    void setStatisticColumn(int column);
    int analyteColumn() const { return m_analyteColumn; }
    int statisticColumn() const { return m_statisticColumn; }
    int groupColumn() const { return m_groupColumn; }
    QString analyteRowFilter() const { return m_analyteFilter; }
    QString statisticRowFilter() const { return m_statisticFilter; }
    int groupTypeRowFilter() const { return m_groupTypeFilter; }

public slots:
    void setAnalyteRowFilter(QString analyte);
    void setStatisticRowFilter(QString statistic);
    void setGroupTypeRowFilter(CGroupData::GroupType type);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct SortKeyCache;

    bool keyLess(const QModelIndex& left, const QModelIndex& right) const;

    int m_analyteColumn = 0;
    int m_statisticColumn = 0;
    int m_groupColumn = 0;
    QString m_analyteFilter;
    QString m_statisticFilter;
    int m_groupTypeFilter = CGroupData::Blank;
    // Only while sort() runs, or the base class handles a change of the source's values.
    SortKeyCache* m_sortKeys = nullptr;
    std::unique_ptr<SortKeyCache> m_changeKeys;
    int m_changeDepth = 0;
    QMetaObject::Connection m_changeStarts;
    QMetaObject::Connection m_changeEnds;
    // Only while sortInTurn() runs.
    QList<int> m_tieColumns;
};
