// The main road in the window with the real libraries: a generated 384-well results file opens
// from the command line, a fit changed in the curve editor refits its curve and redraws the chart,
// the window's Undo restores it, Save As writes a test file that reopens with the same layout, fits
// and results. The curve editor and chart are hosted here over the window's test, as the
// experiment page will host them.

#include "../FileIO/TestFileFixture.h"
#include "../RovurIri/InstrumentFileGenerator.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CurveFittingApi.h"
#include "MainWorkspace.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTableWidget.h"
#include "QStandardCurveTreeModel.h"
#include "ShellTestSupport.h"
#include "SingleAnalyteCurveDataModel.h"

#include <QXYSeries>

#include <QMenu>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace ShellTest;

namespace {

struct CurveResult
{
    StandardCurve curve;
    QList<double> unknowns; // estimated concentrations of the unknown wells, row by row
};

CurveResult resultOf(CTest& test, int experimentId, int analyteId)
{
    const ExperimentCurve entry = test.experiments()->byId(experimentId)->curves().first();
    const CCurveFit::FitOption fit = CCurveFit::FitOption(entry.fitMap().value(analyteId, 0));
    CurveResult result { test.plates()->standardCurve(entry.standardName(), fit, analyteId), {} };
    const CPlateData* plate = test.plates()->at(0);
    for (const CWellLocation& location : plate->wellLocations()) {
        const CWellData well = plate->well(location);
        if (well.group().type() != CGroupData::Unknown)
            continue;
        const ConcentrationResult estimate
            = test.curveFittingApi()->estimateConcentration(well, result.curve.curveId(), analyteId, true);
        result.unknowns << (estimate.valid ? estimate.value : -1.0);
    }
    return result;
}

bool sameResults(const CurveResult& a, const CurveResult& b)
{
    return a.curve.fitOption() == b.curve.fitOption() && a.curve.parameters() == b.curve.parameters()
        && a.curve.rSquared() == b.curve.rSquared() && a.curve.lloq() == b.curve.lloq()
        && a.unknowns == b.unknowns;
}

// The points of every line and point series the chart draws.
QList<QList<QPointF>> drawnPoints(const QChart& chart)
{
    QList<QList<QPointF>> points;
    for (QAbstractSeries* series : chart.series()) {
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            points << xy->points();
    }
    return points;
}

} // namespace

class tst_MainWorkspaceEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openRefitUndoSaveReopen();

private:
    QTemporaryDir m_dir;
};

void tst_MainWorkspaceEndToEnd::initTestCase()
{
    isolateAndStartUp();
    QVERIFY(m_dir.isValid());
}

void tst_MainWorkspaceEndToEnd::openRefitUndoSaveReopen()
{
    const QString source = m_dir.filePath(QStringLiteral("run384.ozr"));
    QVERIFY(InstrumentFiles::writeFile(source,
        qCompress(
            InstrumentFiles::documentXml({ InstrumentFiles::assayPlate(QStringLiteral("P1"), 384, true) },
                { QStringLiteral("SerialNumber: SN-1042") }, CCurveFit::FivePL))));
    auto policy = QSharedPointer<ScriptedPolicy>::create();
    const QString saved = m_dir.filePath(QStringLiteral("saved.tovira"));
    policy->saveAnswers << QUrl::fromLocalFile(saved);

    MainWorkspace window(policy, source);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSharedPointer<CTest> test = window.test();
    QVERIFY(test);
    QCOMPARE(test->plates()->at(0)->plateSize(), int(CPlateData::Plate384));
    QCOMPARE(window.windowTitle(), QStringLiteral("Untitled Test Results (%1)[*]").arg(source));

    const int experimentId = test->experiments()->idAt(0);
    const int analyteId = test->analytes()->idAt(0);
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::FivePL));
    const CurveResult fivePL = resultOf(*test, experimentId, analyteId);
    QVERIFY(!fivePL.curve.curveId().isEmpty());
    QVERIFY(fivePL.curve.rSquared() > 0.9);
    QVERIFY(!fivePL.unknowns.isEmpty());

    // The curve editor and chart of the experiment, over the window's test.
    QStandardCurveTreeModel curves(experimentId, test);
    QStandardCurveTableWidget editor(experimentId, test, &curves);
    QStandardCurveChart chart;
    chart.setModel(&curves);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.switchToSingleAnalyteMode();
    editor.setAnalyteId(analyteId);
    SingleAnalyteCurveDataModel* properties = editor.singleAnalyteModel();
    const QModelIndex fitCell = properties->index(SingleAnalyteCurveDataModel::FitRow, 1);
    const QModelIndex equationCell = properties->index(SingleAnalyteCurveDataModel::EquationRow, 1);
    QCOMPARE(fitCell.data().toString(), QStringLiteral("5PL"));
    const QString fivePLEquation = equationCell.data().toString();
    const QList<QList<QPointF>> fivePLDrawn = drawnPoints(chart);
    QVERIFY(!fivePLDrawn.isEmpty());

    // The fit cell takes the choice as its picker commits it.
    QVERIFY(properties->setData(fitCell, QStringLiteral("Linear"), Qt::EditRole));
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::Linear));
    const CurveResult refitted = resultOf(*test, experimentId, analyteId);
    QCOMPARE(refitted.curve.fitOption(), CCurveFit::Linear);
    QVERIFY(refitted.curve.parameters() != fivePL.curve.parameters());
    QVERIFY(refitted.unknowns != fivePL.unknowns);
    QCOMPARE(fitCell.data().toString(), QStringLiteral("Linear"));
    QVERIFY(equationCell.data().toString() != fivePLEquation);
    QVERIFY(drawnPoints(chart) != fivePLDrawn);

    QAction* undo = window.findChild<QMenu*>(QStringLiteral("menuEdit"))->actions().first();
    QCOMPARE(undo->text(), QStringLiteral("Undo Change Curve Parameters"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::FivePL));
    QVERIFY(sameResults(resultOf(*test, experimentId, analyteId), fivePL));
    QCOMPARE(fitCell.data().toString(), QStringLiteral("5PL"));
    QCOMPARE(equationCell.data().toString(), fivePLEquation);
    QCOMPARE(drawnPoints(chart), fivePLDrawn);
    test->undoStack()->redo();
    QVERIFY(sameResults(resultOf(*test, experimentId, analyteId), refitted));

    window.findChild<QAction*>(QStringLiteral("actionSave_As"))->trigger();
    QCOMPARE(policy->saveDialogs, 1);
    QVERIFY(QFile::exists(saved));
    QCOMPARE(window.windowTitle(), QStringLiteral("saved.tovira"));
    QVERIFY(!window.isWindowModified());

    // Reopened in a second window, the file gives the same test and the same results.
    MainWorkspace reopened(policy, saved);
    QVERIFY(reopened.test());
    QCOMPARE(reopened.windowTitle(), QStringLiteral("saved.tovira"));
    TestFileFixture::compareTests(*reopened.test(), *test);
    if (QTest::currentTestFailed())
        return;
    const CurveResult again = resultOf(
        *reopened.test(), reopened.test()->experiments()->idAt(0), reopened.test()->analytes()->idAt(0));
    QVERIFY(sameResults(again, refitted));
}

QTEST_MAIN(tst_MainWorkspaceEndToEnd)
#include "tst_mainworkspaceendtoend.moc"
