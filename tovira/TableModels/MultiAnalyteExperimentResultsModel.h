#pragma once

#include "AbstractExperimentResultsTreeModel.h"

#include <QStringList>

// The results of a quantitative experiment with every analyte side by side: per replicate set one
// summary row for each of eight statistics, the set's wells under each, one column per analyte.
// Columns are told apart by position, never by title: analyte names come from input files.
class MultiAnalyteExperimentResultsModel : public AbstractExperimentResultsTreeModel
{
    Q_OBJECT

public:
    enum Column {
        PlateColumn = 0,
        GroupColumn,
        LocationColumn,
        WellIdColumn,
        SampleIdColumn,
        StandardColumn,
        FirstAnalyteColumn
    };

    MultiAnalyteExperimentResultsModel(
        int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalyteExperimentResultsModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The eight statistics in row order: "Expected", "Result", "Recovery", the response label with
    // nothing, " CV" and " SD" after it, "Result CV", "Result SD".
    static QStringList statisticNames(const QString& responseLabel);

    int excludeColumn() const;
    int analyteColumnCount() const { return m_analyteIds.size(); }

protected:
    void populateWellRow(const CPlateData* plate, CWellData well, CTreeItem* row) override;
    void populateGroupRow(const CPlateData* plate, QList<CWellLocation> locations, QList<CWellData> wells,
        CTreeItem* row) override;
    void flagRows(const QList<CTreeItem*>& topRows) override;
    void buildRows(const QList<CurveSets>& curves) override;
    bool keyData(const CustomTreeItem* row, int column, int role, QVariant* value) const override;
    void createRootItem() override;
    void alignNumericColumns(CTreeItem* row) override;
    void onAnalyteRenamed(int analyteId) override;

private:
    enum class Statistic { Expected, Result, Recovery, Response, ResponseCV, ResponseSD, ResultCV, ResultSD };
    Statistic statisticOf(const QString& name) const;
    // The number of the test's analytes for which the well is excluded.
    int excludedAnalytes(const CWellData& well) const;
    void clearRow(CTreeItem* row) const;

    QList<QVariant> m_leadingTitles;
    QList<QVariant> m_trailingTitles;
    int m_leadingColumnCount;
    QVariant m_autoFlagIcon;
    // The analytes of the columns, fixed when the header was made.
    QList<int> m_analyteIds;
    QStringList m_statistics;
    // The Exclude column, never struck out.
    QList<int> m_upright;
};
