// The main road in the window with the real libraries: a generated 384-well results file opens
// from the command line, a fit change refits its curve and the window's Undo restores it, Save As
// writes a test file that reopens with the same layout, fits and results.

#include "../FileIO/TestFileFixture.h"
#include "../RovurIri/InstrumentFileGenerator.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "MainWorkspace.h"
#include "ShellTestSupport.h"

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
    const ExperimentCurve curve = test->experiments()->byId(experimentId)->curves().first();
    QCOMPARE(curve.fitMap().value(analyteId), int(CCurveFit::FivePL));
    const CurveResult fivePL = resultOf(*test, experimentId, analyteId);
    QVERIFY(!fivePL.curve.curveId().isEmpty());
    QVERIFY(fivePL.curve.rSquared() > 0.9);
    QVERIFY(!fivePL.unknowns.isEmpty());

    // The fit change the curve editor makes: one command on the test.
    CCurveFitMap linear = curve.fitMap();
    linear.insert(analyteId, CCurveFit::Linear);
    QVERIFY(test->executeCommand(Commands::replaceStandardCurve(
        experimentId, test->experiments(), 0, curve.standardName(), linear, curve.color(), false)));
    const CurveResult refitted = resultOf(*test, experimentId, analyteId);
    QCOMPARE(refitted.curve.fitOption(), CCurveFit::Linear);
    QVERIFY(refitted.curve.parameters() != fivePL.curve.parameters());
    QVERIFY(refitted.unknowns != fivePL.unknowns);

    QAction* undo = window.findChild<QMenu*>(QStringLiteral("menuEdit"))->actions().first();
    QCOMPARE(undo->text(), QStringLiteral("Undo Change Curve Parameters"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::FivePL));
    QVERIFY(sameResults(resultOf(*test, experimentId, analyteId), fivePL));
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
