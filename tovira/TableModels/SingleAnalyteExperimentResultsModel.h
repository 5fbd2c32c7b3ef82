#pragma once

#include "AbstractExperimentResultsTreeModel.h"

// The results of a quantitative experiment one analyte per row: for every curve, analyte of its fit
// map and replicate set of its paired groups a summary row with the set's wells under it, in 21
// columns. Expected values, dilutions, sample ids, exclusions and reasons are edited through
// commands; the tree itself changes only when the test announces the change.
class SingleAnalyteExperimentResultsModel : public AbstractExperimentResultsTreeModel
{
    Q_OBJECT

public:
    enum Column {
        PlateColumn = 0,
        GroupColumn,
        LocationColumn,
        WellIdColumn,
        AnalyteColumn,
        ExpectedColumn,
        DilutionColumn,
        SampleIdColumn,
        StandardColumn,
        FitColumn,
        ResultColumn,
        MessageColumn,
        ResultSDColumn,
        ResultCVColumn,
        ResponseColumn,
        ResponseCVColumn,
        ResponseSDColumn,
        RecoveryColumn,
        CountColumn,
        ExcludeColumn,
        ExcludeReasonColumn,
        ColumnCount
    };

    SingleAnalyteExperimentResultsModel(
        int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteExperimentResultsModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setUnits(QString units) override;

protected:
    void populateWellRow(const CPlateData* plate, CWellData well, CTreeItem* row) override;
    void populateGroupRow(const CPlateData* plate, QList<CWellLocation> locations, QList<CWellData> wells,
        CTreeItem* row) override;
    void flagRows(const QList<CTreeItem*>& topRows) override;
    void buildRows(const QList<CurveSets>& curves) override;
    bool keyData(const CustomTreeItem* row, int column, int role, QVariant* value) const override;
    void createRootItem() override;
    void alignNumericColumns(CTreeItem* row) override;

private:
    void resetRow(CTreeItem* row, bool hasChildren) const;
    void writeReplicateWarning(CTreeItem* row) const;

    QString m_missingValue;
    QVariant m_autoFlagIcon;
    // The columns that are never struck out, on well rows and on summary rows.
    QList<int> m_wellRowUpright;
    QList<int> m_groupRowUpright;
    QIcon m_defectIcon;
};
