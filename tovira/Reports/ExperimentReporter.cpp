#include "ExperimentReporter.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveTreeModel.h"
#include "StandardCurve.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// The limits of a curve: a value of 0 or below means it was not computed.
QVariant limitValue(double value)
{
    return value <= 0.0 ? QVariant(QStringLiteral("N/A")) : QVariant(value);
}

QSortFilterProxyModel* ownedProxy(QStandardItemModel* table)
{
    auto* proxy = new QSortFilterProxyModel;
    table->setParent(proxy);
    proxy->setSourceModel(table);
    proxy->setSortCaseSensitivity(Qt::CaseSensitive);
    return proxy;
}

} // namespace

ExperimentReporter::ExperimentReporter(int experimentId, QSharedPointer<CTest> test)
    : FileReporter(std::move(test))
    , m_experimentId(experimentId)
{
    if (const CExperimentData* experiment = m_test->experiments()->byId(experimentId))
        m_experiment = *experiment;
}

ExperimentReporter::~ExperimentReporter() = default;

QString ExperimentReporter::messagesLegend()
{
    return QStringLiteral(
        "ND = Response is below limit of detection (LoD);     EXT = Using extrapolated values;     BLOQ = "
        "Response is below the lower limit of quantification (LLoQ);     Defects = Well(s) have defects;");
}

QAbstractItemModel* ExperimentReporter::testInfoModel()
{
    auto* model = static_cast<QStandardItemModel*>(FileReporter::testInfoModel());
    const QList<QPair<QString, QString>> rows {
        { QStringLiteral("Experiment Name:"), m_experiment.name() },
        { QStringLiteral("Experiment Description:"), m_experiment.description() },
        { QStringLiteral("Experiment Created By:"), m_experiment.createdBy() },
        { QStringLiteral("Experiment Created On:"), m_experiment.createdOn().toString(Qt::TextDate) },
        { QStringLiteral("Messages:"), messagesLegend() },
    };
    const int n = model->rowCount();
    model->insertRows(n, int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        model->setHeaderData(n + i, Qt::Vertical, rows.at(i).first, Qt::EditRole);
        model->setData(model->index(n + i, 0), rows.at(i).second, Qt::EditRole);
    }
    return model;
}

QSortFilterProxyModel* ExperimentReporter::curveSummaryModel(
    int analyteId, const QString& curveName, bool withGroupAndAnalyte)
{
    QStringList titles { QStringLiteral("Fit"), QStringLiteral("LLoQ"), QStringLiteral("MDD"),
        QStringLiteral("LoD"), QStringLiteral("R Squared"), QStringLiteral("Slope"),
        QStringLiteral("Weighting"), QStringLiteral("Equation") };
    if (withGroupAndAnalyte)
        titles = QStringList { QStringLiteral("Group"), QStringLiteral("Analyte") } + titles;
    auto* table = new QStandardItemModel(0, int(titles.size()));
    const QList<int> analyteIds = m_test->analytes()->ids();
    const QList<ExperimentCurve> curves = m_experiment.curves();
    for (int id : analyteIds) {
        if (analyteId != -1 && id != analyteId)
            continue;
        for (const ExperimentCurve& curve : curves) {
            if (!curveName.isEmpty() && curve.standardName() != curveName)
                continue;
            const auto fit = CCurveFit::FitOption(curve.fitMap().value(id, 0));
            table->appendRow(curveStatisticsRow(curve.standardName(), fit, id, withGroupAndAnalyte));
        }
    }
    table->setHorizontalHeaderLabels(titles);
    QSortFilterProxyModel* proxy = ownedProxy(table);
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}

QList<QStandardItem*> ExperimentReporter::curveStatisticsRow(
    const QString& standardName, CCurveFit::FitOption fit, int analyteId, bool withGroupAndAnalyte)
{
    const StandardCurve curve = m_test->plates()->standardCurve(standardName, fit, analyteId);
    QList<QStandardItem*> row;
    if (withGroupAndAnalyte) {
        const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
        row.append(new QStandardItem(standardName));
        row.append(new QStandardItem(analyte ? analyte->name() : QString()));
    }
    row.append(new QStandardItem(CCurveFit::curveFitEnumToString(fit)));
    row.append(createValueItem(limitValue(curve.lloq()), QStringLiteral("LLoQ"), analyteId));
    row.append(createValueItem(limitValue(curve.mdd()), QStringLiteral("MDD"), analyteId));
    row.append(createValueItem(limitValue(curve.lod()), QStringLiteral("LoD"), analyteId));
    row.append(createValueItem(curve.rSquared(), QStringLiteral("RSquared"), analyteId));
    row.append(
        createValueItem(curve.hasValidSlope() ? QVariant(curve.slope()) : QVariant(QStringLiteral("N/A")),
            QStringLiteral("Slope"), analyteId));
    row.append(new QStandardItem(CCurveFit::weightingText(fit)));
    row.append(new QStandardItem(curve.equation()));
    return row;
}

QSortFilterProxyModel* ExperimentReporter::excludedWellsModel()
{
    const QStringList titles { QStringLiteral("Analyte"), QStringLiteral("Plate"), QStringLiteral("Location"),
        QStringLiteral("Well ID"), QStringLiteral("Group"), QStringLiteral("Sample ID"),
        QStringLiteral("Exclude Reason") };
    auto* table = new QStandardItemModel(0, int(titles.size()));
    CAnalytes* analytes = m_test->analytes();
    const QList<int> analyteIds = analytes->ids();
    const QList<CPlateData> plates = m_test->plates()->plates();
    for (const CPlateData& plate : plates) {
        const QList<CWellLocation> locations = plate.wellLocations();
        for (const CWellLocation& location : locations) {
            const CWellData well = plate.well(location);
            const CGroupData group = well.group();
            if (group.type() == CGroupData::Blank)
                continue;
            for (int id : analyteIds) {
                if (!well.isOutlier(id))
                    continue;
                auto* wellId = new QStandardItem;
                wellId->setData(well.replicateGroup(), Qt::DisplayRole);
                table->appendRow(
                    { new QStandardItem(analytes->byId(id)->name()), new QStandardItem(plate.name()),
                        new QStandardItem(location.toString(CWellLocation::WholePlate)), wellId,
                        new QStandardItem(group.name()), new QStandardItem(well.sampleId()),
                        new QStandardItem(well.outlierReason(id)) });
            }
        }
    }
    table->setHorizontalHeaderLabels(titles);
    QSortFilterProxyModel* proxy = ownedProxy(table);
    proxy->sort(3, Qt::AscendingOrder);
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}

QChartView* ExperimentReporter::chartView(
    int analyteId, const std::function<void(QStandardCurveTreeModel*)>& show)
{
    auto* view = new QStandardCurveChartView;
    auto* chart = new QStandardCurveChart;
    chart->setShowLloqLines(false);
    if (const CAnalyteData* analyte = m_test->analytes()->byId(analyteId))
        chart->setUnits(analyte->units());
    auto* model = new QStandardCurveTreeModel(m_experimentId, m_test, chart);
    model->setAnalyteId(analyteId);
    show(model);
    chart->setModel(model);
    view->setChart(chart);
    chart->setMargins(QMargins(0, 0, 0, 0));
    return view;
}

QChartView* ExperimentReporter::curveChartView(
    const QString& curveName, const QStringList& sampleGroups, int analyteId)
{
    return chartView(analyteId,
        [&](QStandardCurveTreeModel* model) { model->setCurveAndSampleNames(curveName, sampleGroups); });
}

QChartView* ExperimentReporter::allCurvesChartView(int analyteId)
{
    return chartView(analyteId, [](QStandardCurveTreeModel* model) { model->showOnlyCurves(); });
}
