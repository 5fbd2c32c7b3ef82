#pragma once

// The shared test document with a second quantitative experiment whose sample groups lie on both
// plates (built through the manager setters like the rest of it), and the model chain of a results
// table as the analysis area's page host builds it.
//
// "Plate 2" gains "Unknown 3", an unknown in B2,B3 and C2,C3 (pairs across),
// dilution factor 2 on every well, sample ids "D-01" and "D-02", responses of the well
// concentrations dilutedLevels() on the IL-6 and TNF-a curves of "Standard 1".
// "Experiment 2" (id 2), quantitative: one curve on "Standard 1" (plate 1), 4PL for both analytes,
// with "Standard 1" and "Control 1" (plate 1) and "Unknown 3" (plate 2) as its sample groups.

#include "AnalyteFilterProxyModel.h"
#include "DisplayFormatProxyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "TestDocumentFixture.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QSet>

#include <memory>

namespace TestDocumentFixture {

constexpr int twoPlateExperiment = 2;

inline QString twoPlateExperimentName()
{
    return QStringLiteral("Experiment 2");
}
inline QString dilutedUnknown()
{
    return QStringLiteral("Unknown 3");
}
inline double dilutedUnknownFactor()
{
    return 2.0;
}

// Well concentrations (IL-6, then TNF-a) of the two samples of "Unknown 3", rows B and C.
inline QList<QPair<double, double>> dilutedLevels()
{
    return { { 150.0, 60.0 }, { 40.0, 12.0 } };
}

inline QList<CWellLocation> dilutedUnknownWells()
{
    return block(1, 2, 1, 2);
}

inline QSharedPointer<CTest> buildTwoPlate(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = build(policy);
    CPlates* plates = test->plates();
    const QList<CWellLocation> wells = dilutedUnknownWells();
    plates->groupWells(plate384, wells, CGroupData::Unknown,
        detail::layout(2, 1, 0.0, 0.0, dilutedUnknownFactor(), false), dilutedUnknown());
    const QList<QPair<double, double>> levels = dilutedLevels();
    for (const CWellLocation& well : wells) {
        const QPair<double, double> level = levels.at(well.row() - 1);
        plates->setSampleId(plate384, well, QStringLiteral("D-%1").arg(well.row(), 2, 10, QLatin1Char('0')));
        plates->setResponse(plate384, well, fourPL(il6, level.first), il6);
        plates->setResponse(plate384, well, fourPL(tnf, level.second), tnf);
        plates->setRunStatus(plate384, well, 1);
    }
    CExperiments* experiments = test->experiments();
    const int id = experiments->add(twoPlateExperimentName());
    Q_ASSERT(id == twoPlateExperiment);
    experiments->setExperimentType(id, CExperimentData::Quantitative);
    experiments->appendCurve(id, standard96(), { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } },
        QColor(31, 119, 180), true);
    experiments->addSampleGroup(id, 0, control96(), CGroupData::colorForType(CGroupData::Control));
    experiments->addSampleGroup(id, 0, dilutedUnknown(), CGroupData::colorForType(CGroupData::Unknown));
    return test;
}

// A results model behind a display-format proxy and an analyte filter proxy, sorted as the page host
// sorts a quantitative experiment's tables (by columns 2, 8, 9, 1 and 3 in turn). The filter proxy
// owns the chain.
template <typename Model>
AnalyteFilterProxyModel* resultsChain(int experimentId, const QSharedPointer<CTest>& test, bool sorted = true)
{
    auto* filter = new AnalyteFilterProxyModel();
    auto* format = new DisplayFormatProxyModel(test, filter);
    auto* model = new Model(experimentId, test, format);
    format->setSourceModel(model);
    filter->setSourceModel(format);
    if (sorted) {
        for (int column : { 2, 8, 9, 1, 3 })
            filter->sort(column, Qt::AscendingOrder);
    }
    return filter;
}

// Column 0 of every row of a results tree: each top-level row followed by its children.
inline QList<QModelIndex> rowsAndChildren(const QAbstractItemModel& model)
{
    QList<QModelIndex> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex summary = model.index(row, 0);
        rows << summary;
        for (int child = 0; child < model.rowCount(summary); ++child)
            rows << model.index(child, 0, summary);
    }
    return rows;
}

// The fits a single-analyte results table (or a proxy over it) names, by the analyte of each row.
// The Analyte cell is read first: like a view's painting it fills the row, whose Fit cell alone the
// tree would answer from its sort key.
// The fits named, by analyte.
using Fits = QMap<QString, QSet<QString>>;

inline Fits fitsByAnalyte(const QAbstractItemModel& table)
{
    Fits fits;
    const QList<QModelIndex> rows = rowsAndChildren(table);
    for (const QModelIndex& row : rows) {
        const QString analyte
            = row.siblingAtColumn(SingleAnalyteExperimentResultsModel::AnalyteColumn).data().toString();
        fits[analyte].insert(
            row.siblingAtColumn(SingleAnalyteExperimentResultsModel::FitColumn).data().toString());
    }
    return fits;
}

} // namespace TestDocumentFixture
