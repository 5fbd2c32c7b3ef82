#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "ExperimentReporter.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTreeModel.h"
#include "StandardCurve.h"

#include <QAbstractItemModelTester>
#include <QChartView>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QtTest>

using namespace TestDocumentFixture;

class tst_ExperimentReporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void testInfo();
    void curveSummaryOrder_data();
    void curveSummaryOrder();
    void curveStatistics();
    void excludedWells();
    void chartViews();
};

namespace {

QStringList column(QAbstractItemModel* model, int c)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, c).data().toString());
    return texts;
}

QStringList titles(QAbstractItemModel* model)
{
    QStringList result;
    for (int c = 0; c < model->columnCount(); ++c)
        result.append(model->headerData(c, Qt::Horizontal).toString());
    return result;
}

} // namespace

void tst_ExperimentReporter::testInfo()
{
    const auto test = build();
    test->experiments()->setDescription(experiment, QStringLiteral("Two lines\nof description"));
    ExperimentReporter reporter(experiment, test);
    // Later edits of the experiment do not reach a reporter that exists.
    test->experiments()->rename(experiment, QStringLiteral("Renamed"));
    std::unique_ptr<QAbstractItemModel> model(reporter.testInfoModel());
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 19);
    QStringList labels;
    for (int r = 12; r < 19; ++r)
        labels.append(model->headerData(r, Qt::Vertical).toString());
    QCOMPARE(labels,
        QStringList({ "LoD Coefficient", "MDD Coefficient", "Experiment Name:", "Experiment Description:",
            "Experiment Created By:", "Experiment Created On:", "Messages:" }));
    QCOMPARE(
        column(model.get(), 0).mid(14, 2), QStringList({ experimentName(), "Two lines\nof description" }));
    QCOMPARE(model->index(18, 0).data().toString(),
        QStringLiteral(
            "ND = Response is below limit of detection (LoD);     EXT = Using extrapolated values;     "
            "BLOQ = Response is below the lower limit of quantification (LLoQ);     Defects = Well(s) "
            "have defects;"));
}

void tst_ExperimentReporter::curveSummaryOrder_data()
{
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QString>("curve");
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<QStringList>("groups"); // column 0
    QTest::addColumn<QStringList>("analytes"); // column 1, with names only
    QTest::newRow("all, by group and then analyte")
        << -1 << "" << true << QStringList { standard96(), standard96(), standard384(), standard384() }
        << QStringList { il6Name(), tnfName(), il6Name(), tnfName() };
    QTest::newRow("one analyte") << tnf << "" << true << QStringList { standard96(), standard384() }
                                 << QStringList { tnfName(), tnfName() };
    QTest::newRow("one curve") << -1 << standard384() << true << QStringList { standard384(), standard384() }
                               << QStringList { il6Name(), tnfName() };
    QTest::newRow("no such curve") << il6 << "Standard 9" << false << QStringList() << QStringList();
    QTest::newRow("without names: by fit text")
        << -1 << "" << false << QStringList { "4PL", "4PL", "5PL", "5PL" } << QStringList();
}

void tst_ExperimentReporter::curveSummaryOrder()
{
    QFETCH(int, analyte);
    QFETCH(QString, curve);
    QFETCH(bool, withNames);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, analytes);
    const auto test = build();
    // "Standard 2" first in the experiment, with 5PL: the table comes sorted whatever the order.
    test->experiments()->insertCurve(experiment, 0, standard384(),
        { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FivePL } }, Qt::red, true);
    ExperimentReporter reporter(experiment, test);
    std::unique_ptr<QSortFilterProxyModel> model(reporter.curveSummaryModel(analyte, curve, withNames));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList figures { "Fit", "LLoQ", "MDD", "LoD", "R Squared", "Slope", "Weighting", "Equation" };
    const QStringList expected = withNames ? QStringList { "Group", "Analyte" } + figures : figures;
    QCOMPARE(titles(model.get()), expected);
    QCOMPARE(column(model.get(), 0), groups);
    if (withNames)
        QCOMPARE(column(model.get(), 1), analytes);
}

void tst_ExperimentReporter::curveStatistics()
{
    const auto test = build();
    ExperimentReporter reporter(experiment, test);

    // A fitted curve: its figures with their column names and analyte, for the display rules.
    QList<QStandardItem*> row = reporter.curveStatisticsRow(standard96(), CCurveFit::FourPL, tnf, true);
    const StandardCurve curve = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf);
    QCOMPARE(row.size(), 10);
    QCOMPARE(row.at(0)->text(), standard96());
    QCOMPARE(row.at(1)->text(), tnfName());
    QCOMPARE(row.at(2)->text(), QStringLiteral("4PL"));
    const QStringList names { "LLoQ", "MDD", "LoD", "RSquared", "Slope" };
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(row.at(3 + i)->data(ColumnNameRole).toString(), names.at(i));
        QCOMPARE(row.at(3 + i)->data(AnalyteIdRole).toInt(), tnf);
    }
    QVERIFY(curve.lloq() > 0);
    QCOMPARE(row.at(3)->data(Qt::DisplayRole).toDouble(), curve.lloq());
    QVERIFY(row.at(7)->data(Qt::DisplayRole).toDouble() > 0.99); // the fixture's responses lie on a 4PL
    QCOMPARE(row.at(8)->text(), QStringLiteral("1/y^2"));
    QCOMPARE(row.at(9)->text(), curve.equation());
    qDeleteAll(row);

    // A robust fit is weighted by the median.
    row = reporter.curveStatisticsRow(standard96(), CCurveFit::Robust4PL, il6, false);
    QCOMPARE(row.size(), 8);
    QCOMPARE(row.at(0)->text(), QStringLiteral("Robust 4PL"));
    QCOMPARE(row.at(6)->text(), QStringLiteral("1/median"));
    qDeleteAll(row);

    // A group that cannot be fitted keeps the defaults: no limits, R squared 0, no valid slope.
    row = reporter.curveStatisticsRow(unknown96(), CCurveFit::FourPL, il6, false);
    QCOMPARE(row.at(1)->data(Qt::DisplayRole), QVariant(QStringLiteral("N/A")));
    QCOMPARE(row.at(2)->data(Qt::DisplayRole), QVariant(QStringLiteral("N/A")));
    QCOMPARE(row.at(3)->data(Qt::DisplayRole), QVariant(QStringLiteral("N/A")));
    QCOMPARE(row.at(4)->data(Qt::DisplayRole).toDouble(), 0.0);
    QCOMPARE(row.at(5)->data(Qt::DisplayRole), QVariant(QStringLiteral("N/A")));
    qDeleteAll(row);
}

void tst_ExperimentReporter::excludedWells()
{
    const auto test = build();
    CPlates* plates = test->plates();
    // B2 of "Standard 1" for both analytes, A5 of "Unknown 1" for TNF-a, a 384-well standard well,
    // and H12, which is in no group.
    plates->setOutlier(plate96, CWellLocation(1, 1), true, il6);
    plates->setOutlierReason(plate96, CWellLocation(1, 1), QStringLiteral("bubble"), il6);
    plates->setOutlier(plate96, CWellLocation(1, 1), true, tnf);
    plates->setOutlier(plate96, CWellLocation(0, 4), true, tnf);
    plates->setOutlierReason(plate96, CWellLocation(0, 4), QStringLiteral("clot"), tnf);
    plates->setOutlier(plate384, CWellLocation(2, 8), true, il6);
    plates->setOutlier(plate96, CWellLocation(7, 11), true, il6);

    ExperimentReporter reporter(experiment, test);
    std::unique_ptr<QSortFilterProxyModel> model(reporter.excludedWellsModel());
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(titles(model.get()),
        QStringList({ "Analyte", "Plate", "Location", "Well ID", "Group", "Sample ID", "Exclude Reason" }));
    QCOMPARE(column(model.get(), 0), QStringList({ il6Name(), il6Name(), tnfName(), tnfName() }));
    // Within an analyte by well id: B2 of "Standard 1" is set 2, C9 of "Standard 2" set 3, A5 the
    // first set of "Unknown 1" after the eight standard sets and two control sets of the plate.
    QCOMPARE(column(model.get(), 2), QStringList({ "B2", "C9", "B2", "A5" }));
    QCOMPARE(
        column(model.get(), 1), QStringList({ plate96Name(), plate384Name(), plate96Name(), plate96Name() }));
    QCOMPARE(column(model.get(), 4), QStringList({ standard96(), standard384(), standard96(), unknown96() }));
    QCOMPARE(column(model.get(), 5).at(3), QStringLiteral("S-01"));
    QCOMPARE(column(model.get(), 6), QStringList({ "bubble", "", "", "clot" }));
    // Well ids are numbers, sorted as numbers within an analyte.
    QCOMPARE(model->index(0, 3).data().userType(), QMetaType::Int);
    QVERIFY(model->index(0, 3).data().toInt() <= model->index(1, 3).data().toInt());
    QVERIFY(model->index(2, 3).data().toInt() <= model->index(3, 3).data().toInt());
}

void tst_ExperimentReporter::chartViews()
{
    const auto test = build();
    test->experiments()->appendCurve(experiment, standard384(), {}, Qt::red, true);
    ExperimentReporter reporter(experiment, test);

    // One curve with the named groups, in the analyte's units, without LLoQ lines.
    std::unique_ptr<QChartView> one(reporter.curveChartView(standard96(), { control96() }, tnf));
    auto* chart = qobject_cast<QStandardCurveChart*>(one->chart());
    QVERIFY(chart);
    QVERIFY(!chart->showLloqLines());
    QCOMPARE(chart->units(), QStringLiteral("ng/mL"));
    QCOMPARE(chart->concentrationAxisTitle(), QStringLiteral("Concentration (ng/mL)"));
    QCOMPARE(chart->margins(), QMargins(0, 0, 0, 0));
    QCOMPARE(chart->model()->analyteId(), tnf);
    QCOMPARE(chart->curves().size(), 1);

    // Every curve of the analyte.
    std::unique_ptr<QChartView> all(reporter.allCurvesChartView(il6));
    chart = qobject_cast<QStandardCurveChart*>(all->chart());
    QCOMPARE(chart->units(), QStringLiteral("pg/mL"));
    QCOMPARE(chart->curves().size(), 2);
}

QTEST_MAIN(tst_ExperimentReporter)
#include "tst_experimentreporter.moc"
