#pragma once

#include "ExcludedWellsModelBase.h"

// Every well excluded for some analyte, as an Exclude row (check boxes) and a Reason row per well,
// with one column per analyte after "Plate", "Location", "Well ID", "Group" and "Sample ID".
class MultiAnalyteExcludedWellsModel : public ExcludedWellsModelBase
{
    Q_OBJECT

public:
    static constexpr int firstAnalyteColumn = 5;

    explicit MultiAnalyteExcludedWellsModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalyteExcludedWellsModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Restores the analyte exclusions of the cells named that are still excluded, in one step.
    bool restoreWells(const QModelIndexList& indexes);

public slots:
    void populateModel() override;
    void updateAnalyteNames();
};
