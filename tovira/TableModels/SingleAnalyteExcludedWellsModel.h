#pragma once

#include "ExcludedWellsModelBase.h"

// Every excluded well of the test, one row per well and analyte: "Plate", "Location", "Well ID",
// "Group", "Sample ID", "Exclude" (checked) and "Reason". Unchecking restores the well for the
// row's analyte; the reason is edited in place (at most 100 characters).
class SingleAnalyteExcludedWellsModel : public ExcludedWellsModelBase
{
    Q_OBJECT

public:
    static constexpr int excludeColumn = 5;
    static constexpr int reasonColumn = 6;

    explicit SingleAnalyteExcludedWellsModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteExcludedWellsModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Restores the wells of the rows named (any column) that are still excluded, in one step.
    bool restoreWells(const QModelIndexList& indexes);

public slots:
    void populateModel() override;
};
