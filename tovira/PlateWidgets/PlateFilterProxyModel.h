#pragma once

#include "AnalyteFilterProxyModel.h"

// The row filter in front of a well table: the analyte, statistic and
// group-type filters of its base, and the hiding of wells in no group and of
// the later wells of each replicate set.
class PlateFilterProxyModel : public AnalyteFilterProxyModel
{
    Q_OBJECT

public:
    PlateFilterProxyModel(bool showUngrouped, bool showReplicates, QObject* parent = nullptr);

    void setShowUngrouped(bool show);
    void setShowReplicates(bool show);
    bool showUngrouped() const { return m_showUngrouped; }
    bool showReplicates() const { return m_showReplicates; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Cells holding numbers (well numbers, columns, concentrations) compare by their stored
    // values, without formatting and parsing their display text, and empty cells come last without
    // a look at their text; everything else as the base does.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_groupColumn = 0;
    int m_replicateColumn = 0;
    bool m_showUngrouped;
    bool m_showReplicates;
};
