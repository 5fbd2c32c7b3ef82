#pragma once

#include "RawDataTableModelBase.h"

// The raw signal values of every measured, grouped well, one row per well and raw signal name:
// "Flag", "Plate", "Location", "Well ID", one column per analyte and "Exclude". Shown one raw
// signal name at a time behind a statistic filter on the first analyte column.
class MultiAnalyteRawDataModel : public RawDataTableModelBase
{
    Q_OBJECT

public:
    explicit MultiAnalyteRawDataModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalyteRawDataModel() override;

    // The first analyte column, whose cells carry the row's raw signal name as ColumnNameRole.
    int statisticColumn() const { return m_firstValueColumn; }
    int excludeColumn() const { return columnCount() - 1; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public slots:
    void determineFlaggedWells() override;
    // Excludes the flagged values under that raw signal name, or under every name when empty.
    bool removeAllFlagged(const QString& statistic);

protected:
    void populateModel() override;

private:
    void updateAnalyteTitles();
};
