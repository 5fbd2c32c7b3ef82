/*
 * Runs the commands that choose a curve fit, flag outliers, or do both, on a plate whose standards
 * contain one well made wrong on purpose. For each test build() makes the plate, two analytes and
 * an experiment with one curve, and stores their ids in members that the helpers read. The tests
 * run a command, compare the fit map, the flagged wells and the audit entry, and undo it to
 * compare again with what they saved before. Further cases cover refused permissions and whether
 * commands on the undo stack keep their CTest alive.
 */
#include "../DataClasses/FakeSecurityPolicy.h"
#include "CommandFixture.h"
#include "Commands.h"
#include "QAutoFitCurveCommand.h"
#include "QGroupWellsCommand.h"
#include "QOptimizeCurveFitCommand.h"
#include "QOptimizeOutliersCommand.h"
#include "StandardCurve.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace CommandFixture;

namespace {
// The reason text expected on wells flagged by a command, which sets them apart from wells flagged
// by hand.
const QString reason = QStringLiteral("Set by optimize outliers command");
// Rows and columns count from 0, so row 3 is D and column 1 is 2.
const CWellLocation planted(3, 1); // D2, a replicate of the fourth level
}

// The ids below belong to the CTest that build() made last, so m_test must not be replaced without
// setting them anew.
class tst_OptimizeCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_test.reset(); }

    void autoFitFlagsThePlantedOutlierAndUndoes();
    void autoFitOfEveryAnalyte();
    void optimizeCurveFitChangesNoWell();
    void optimizeOutliersKeepsTheFitMap();
    void standardOnNoPlateFlagsNothing();
    void permissionsOfTheOptimisations_data();
    void permissionsOfTheOptimisations();
    void commandsDoNotKeepTheirTestAlive();

private:
    CPlates* plates() const { return m_test->plates(); }
    CExperiments* experiments() const { return m_test->experiments(); }
    // Reads the curve at index 0, the one build() appends; a curve appended later comes after it
    // and does not change the answer.
    CCurveFitMap currentFit() const { return experiments()->byId(m_experiment)->curves().at(0).fitMap(); }
    // Wells of the plate flagged for the analyte, with their reasons, in well order.
    QMap<CWellLocation, QString> flagged(int analyteId) const;
    // Every cached curve by key with its engine id: equal caches hold the very same fits.
    QMap<StandardCurveKey, QString> cacheIds() const;
    // Also called by a test that needs its own policy; it then replaces the CTest that init() has
    // already made.
    void build(const QSharedPointer<SecurityPolicy>& policy = {});

    QSharedPointer<CTest> m_test;
    int m_plate = -1;
    int m_analyte = -1;
    int m_second = -1;
    int m_experiment = -1;
    QString m_standard;
};

void tst_OptimizeCommands::initTestCase()
{
    startUpLikeTheProgram();
    // A failure here makes Qt Test skip the test functions, so a missing fitting engine is
    // reported once and not as a row of wrong fits.
    QVERIFY(newTest()->curveFittingApi()->isInitialized());
}

void tst_OptimizeCommands::build(const QSharedPointer<SecurityPolicy>& policy)
{
    // The old CTest is let go first, so everything after this line has to be filled in again, ids
    // included.
    m_test = newTest(policy);
    m_analyte = m_test->analytes()->add(QStringLiteral("IL-6"));
    m_second = m_test->analytes()->add(QStringLiteral("TNF"));
    m_plate = plates()->add(QStringLiteral("Plate 1"));
    m_standard = standardGroup(*m_test, m_plate, m_analyte);
    // The second analyte has the same standards with a lower top; its planted outlier is the same well.
    for (const CWellLocation& location : wells(0, 7, 0, 2)) {
        // The well is a copy holding the first analyte's values, which are then written for the
        // second one.
        const CWellData well = plates()->byId(m_plate)->well(location);
        plates()->setExpectedConcentration(
            m_plate, location, well.expectedConcentration(m_analyte), m_second);
        // Halving gives the second analyte a lower top with the same shape, so both curves can be
        // fitted from the same wells.
        plates()->setResponse(m_plate, location, well.response(m_analyte) * 0.5, m_second);
    }
    // The outlier is planted after the halving. If the well had response r, the first analyte ends
    // with 4r and the second with 0.5r * 4 = 2r, each four times what its curve would give there.
    for (int analyteId : { m_analyte, m_second }) {
        const double response = plates()->byId(m_plate)->well(planted).response(analyteId);
        plates()->setResponse(m_plate, planted, response * 4.0, analyteId);
    }
    m_experiment = experiments()->add(QStringLiteral("Experiment 1"));
    // Both analytes start with fit 0, which is the map the tests expect to see again after an
    // undo.
    experiments()->appendCurve(
        m_experiment, m_standard, { { m_analyte, 0 }, { m_second, 0 } }, QColor(), true);
}

void tst_OptimizeCommands::init()
{
    build();
}

QMap<CWellLocation, QString> tst_OptimizeCommands::flagged(int analyteId) const
{
    // Unflagged wells are left out, so an empty map means no flag, and comparing whole maps also
    // catches a well flagged by mistake.
    QMap<CWellLocation, QString> result;
    const CPlateData* plate = plates()->byId(m_plate);
    for (const CWellLocation& location : plate->wellLocations()) {
        const CWellData well = plate->well(location);
        if (well.isOutlier(analyteId))
            result.insert(location, well.outlierReason(analyteId));
    }
    return result;
}

QMap<StandardCurveKey, QString> tst_OptimizeCommands::cacheIds() const
{
    QMap<StandardCurveKey, QString> result;
    // One local copy provides both begin and end, so the two iterators belong to the same
    // container.
    const CPlates::CurveCache cache = plates()->curveCache();
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        result.insert(it.key(), it.value().curveId());
    return result;
}

void tst_OptimizeCommands::autoFitFlagsThePlantedOutlierAndUndoes()
{
    // The curve the views show before the command, so the cache holds it.
    plates()->standardCurve(m_standard, CCurveFit::FourPL, m_analyte);
    // The fit map and the cached ids are saved before the command exists, as the undo is measured
    // against them.
    const CCurveFitMap fitBefore = currentFit();
    const QMap<StandardCurveKey, QString> cacheBefore = cacheIds();

    // The pointer is used again after the run: an accepted command lives on in the undo stack,
    // also while it is undone. Pushing another command after an undo would delete it, so this test
    // pushes none.
    auto* command = new QAutoFitCurveCommand(m_experiment, m_test, m_standard, fitBefore, m_analyte);
    // The three handlers write to one list, so it records the order across different senders as
    // well as the number of signals.
    QStringList order;
    connect(
        experiments(), &CExperiments::curveChanged, this, [&] { order << QStringLiteral("curveChanged"); });
    connect(plates(), &CTestDataManager::dataChanged, this, [&] { order << QStringLiteral("plateChanged"); });
    connect(m_test->auditTrail(), &QAuditTrail::auditTrailChanged, this,
        [&] { order << QStringLiteral("audit"); });
    QVERIFY(m_test->executeCommand(command));

    // The engine finds the planted well and nothing else; the flag carries the command's reason.
    const QMap<CWellLocation, QString> flags = flagged(m_analyte);
    // The whole map is compared, so one extra flagged well would fail the test as surely as a
    // missing one.
    QCOMPARE(flags, (QMap<CWellLocation, QString> { { planted, reason } }));
    QVERIFY(flagged(m_second).isEmpty()); // one analyte asked for
    // Each signal comes once, with the audit entry last, when curve and plate have already
    // changed.
    QCOMPARE(order, (QStringList { "curveChanged", "plateChanged", "audit" }));

    QCOMPARE(m_test->auditTrail()->count(), 1);
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Experiment 1"));
    QCOMPARE(entry.description(), QStringLiteral("Optimize Curve Fit and Outliers"));
    QCOMPARE(entry.before().toString(), m_standard);
    // The after value is the standard's name followed by the wells that were flagged, here D2
    // alone.
    QCOMPARE(entry.after().toString(), m_standard + QStringLiteral(", outliers selected: D2"));
    QCOMPARE(currentFit(), command->newFitMap());
    // Counted here and again after redo and the second undo: a redo must replay the two children
    // it has and not append new ones, or each round would do more work than the last.
    QCOMPARE(command->childCount(), 2);
    const CCurveFitMap fitAfter = currentFit();

    m_test->undoStack()->undo();
    QVERIFY(flagged(m_analyte).isEmpty());
    // flagged() looks at flagged wells only and would miss a reason left on an unflagged one, so
    // the reason is read directly.
    QCOMPARE(plates()->byId(m_plate)->well(planted).outlierReason(m_analyte), QString());
    QCOMPARE(currentFit(), fitBefore);
    // Equal ids mean that the undo puts back the very curves cached before; a fresh fit with the
    // same numbers would not do.
    QCOMPARE(cacheIds(), cacheBefore);
    QCOMPARE(m_test->auditTrail()->count(), 0);

    m_test->undoStack()->redo();
    QCOMPARE(flagged(m_analyte), flags);
    QCOMPARE(currentFit(), fitAfter);
    QCOMPARE(m_test->auditTrail()->count(), 1);
    QCOMPARE(m_test->auditTrail()->entry(0).after(), entry.after());
    QCOMPARE(command->childCount(), 2);

    m_test->undoStack()->undo();
    QCOMPARE(command->childCount(), 2);
    QVERIFY(flagged(m_analyte).isEmpty());
}

void tst_OptimizeCommands::autoFitOfEveryAnalyte()
{
    // A well flagged by hand before keeps its own reason through the undo.
    const CWellLocation byHand(0, 2);
    // A3 is flagged for the second analyte before the command and outside the undo stack, so the
    // undo must leave it flagged.
    plates()->setOutlier(m_plate, byHand, true, m_second);
    plates()->setOutlierReason(m_plate, byHand, QStringLiteral("pipetting"), m_second);

    // An analyte id of -1 asks for every analyte of the curve, as the keys of the new fit map
    // confirm.
    auto* command = new QAutoFitCurveCommand(m_experiment, m_test, m_standard, currentFit(), -1);
    QVERIFY(m_test->executeCommand(command));
    QCOMPARE(command->newFitMap().keys(), (QList<int> { m_analyte, m_second }));
    QVERIFY(flagged(m_analyte).contains(planted));
    // Only the planted well is asked for, because the second analyte also has the well flagged by
    // hand.
    QVERIFY(flagged(m_second).contains(planted));
    QCOMPARE(m_test->auditTrail()->count(), 1);

    m_test->undoStack()->undo();
    QVERIFY(flagged(m_analyte).isEmpty());
    // Undo has to return to the earlier flags and not simply clear them: A3 comes back with
    // "pipetting" and the planted well is gone.
    QCOMPARE(flagged(m_second), (QMap<CWellLocation, QString> { { byHand, QStringLiteral("pipetting") } }));
    QCOMPARE(currentFit(), (CCurveFitMap { { m_analyte, 0 }, { m_second, 0 } }));
}

void tst_OptimizeCommands::optimizeCurveFitChangesNoWell()
{
    // A copy of the plates from before the run, against which each well is compared in full, flags
    // and reasons included.
    const QList<CPlateData> before = plates()->plates();
    auto* command = new QOptimizeCurveFitCommand(m_experiment, m_test, m_standard, currentFit(), -1);
    QVERIFY(m_test->executeCommand(command));
    const QList<CPlateData> after = plates()->plates();
    for (const CWellLocation& location : before.at(0).wellLocations())
        QCOMPARE(after.at(0).well(location), before.at(0).well(location));
    QCOMPARE(currentFit(), command->newFitMap());
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.description(), QStringLiteral("Optimize Curve Fit"));
    QCOMPARE(entry.before().toString(), m_standard);
    // Before and after are the same text, since this command flags no wells and so adds no list of
    // outliers.
    QCOMPARE(entry.after().toString(), m_standard);
    m_test->undoStack()->undo();
    QCOMPARE(currentFit(), (CCurveFitMap { { m_analyte, 0 }, { m_second, 0 } }));
}

void tst_OptimizeCommands::optimizeOutliersKeepsTheFitMap()
{
    // Passed to the command and compared afterwards: the outliers are sought under this fit, and
    // the choice of fit stays as it was.
    const CCurveFitMap fit = currentFit();
    QVERIFY(m_test->executeCommand(
        new QOptimizeOutliersCommand(m_experiment, m_test, m_standard, fit, m_analyte)));
    QCOMPARE(currentFit(), fit);
    // The planted well must be among those flagged, but others are allowed here, so the audit text
    // is checked by its start and by the presence of D2.
    QVERIFY(flagged(m_analyte).contains(planted));
    QCOMPARE(flagged(m_analyte).value(planted), reason);
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.description(), QStringLiteral("Optimize Outliers"));
    QVERIFY(entry.after().toString().startsWith(m_standard + QStringLiteral(", outliers selected: ")));
    QVERIFY(entry.after().toString().contains(planted.toString()));
    m_test->undoStack()->undo();
    QVERIFY(flagged(m_analyte).isEmpty());
}

void tst_OptimizeCommands::standardOnNoPlateFlagsNothing()
{
    // No well belongs to a group named "Ghost", so there is a curve in the experiment without any
    // data behind it.
    experiments()->appendCurve(m_experiment, QStringLiteral("Ghost"), { { m_analyte, 0 } }, QColor(), false);
    QVERIFY(m_test->executeCommand(new QAutoFitCurveCommand(
        m_experiment, m_test, QStringLiteral("Ghost"), { { m_analyte, 0 } }, m_analyte)));
    QVERIFY(flagged(m_analyte).isEmpty());
    // The command is still accepted and logged, with "none" in place of a list of wells.
    QCOMPARE(
        m_test->auditTrail()->entry(0).after().toString(), QStringLiteral("Ghost, outliers selected: none"));
}

void tst_OptimizeCommands::permissionsOfTheOptimisations_data()
{
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("autoFit");
    QTest::addColumn<bool>("bestFit");
    QTest::addColumn<bool>("outliers");
    // 0 stands for no refused permission, as all three commands are expected to pass.
    QTest::newRow("everything granted") << 0 << true << true << true;
    // Refusing ExcludeData stops both commands that flag wells. Refusing AnalyzeData, in the next
    // row, stops only the one that chooses a fit and flags nothing.
    QTest::newRow("no excluding data") << int(SecurityPolicy::ExcludeData) << false << true << false;
    QTest::newRow("no analysing") << int(SecurityPolicy::AnalyzeData) << true << false << true;
}

void tst_OptimizeCommands::permissionsOfTheOptimisations()
{
    QFETCH(int, refused);
    QFETCH(bool, autoFit);
    QFETCH(bool, bestFit);
    QFETCH(bool, outliers);
    // The policy is handed over when the CTest is made, so the one from init() is thrown away and
    // built again.
    build(QSharedPointer<FakeSecurityPolicy>::create(QStringLiteral("tester"), QSet<int> { refused }));
    const CCurveFitMap fit = currentFit();
    QCOMPARE(m_test->executeCommand(Commands::autoFitCurve(m_experiment, m_test, m_standard, fit, m_analyte)),
        autoFit);
    // The fit map is read anew because an accepted auto fit may have changed it, and the command
    // needs the current one.
    QCOMPARE(m_test->executeCommand(
                 Commands::optimizeCurveFit(m_experiment, m_test, m_standard, currentFit(), m_analyte)),
        bestFit);
    QCOMPARE(m_test->executeCommand(
                 Commands::optimizeOutliers(m_experiment, m_test, m_standard, currentFit(), m_analyte)),
        outliers);
    // Each accepted command writes one entry and a refused one none: with AnalyzeData refused that
    // is 1 + 0 + 1 = 2.
    QCOMPARE(m_test->auditTrail()->count(), int(autoFit) + int(bestFit) + int(outliers));
}

void tst_OptimizeCommands::commandsDoNotKeepTheirTestAlive()
{
    // Several kinds of command are put on the stack, each given the shared pointer, as one that
    // kept a strong copy would be enough to fail the test.
    QVERIFY(m_test->executeCommand(Commands::autoFitCurve(m_experiment, m_test, m_standard, currentFit())));
    QVERIFY(m_test->executeCommand(Commands::groupWells(m_plate, QStringLiteral("U"), CGroupData::Unknown,
        wells(0, 1, 6, 6), CReplicateData(0, 0, 0.0, 1, 1.0, false), m_test)));
    PlateValueMaps values;
    values.setSampleId(CWellLocation(0, 6), QStringLiteral("x"));
    QVERIFY(m_test->executeCommand(Commands::pasteValues(m_plate, values, m_test)));
    QVERIFY(m_test->executeCommand(Commands::clearWells(m_plate, { CWellLocation(0, 6) }, m_test)));
    // One step back leaves an undone command on the stack beside the done ones, so both states are
    // present when it is destroyed.
    m_test->undoStack()->undo();

    // Neither observer holds a strong reference. A command owning its CTest would form a ring,
    // from CTest to undo stack to command and back, and the reset below would then free nothing.
    const QWeakPointer<CTest> weak = m_test;
    const QPointer<CPlates> platesOfTest = plates();
    m_test.reset();
    QVERIFY(weak.isNull());
    // The manager has to go with its CTest; the cleanup() that follows resets a pointer that is
    // already null, which does no harm.
    QVERIFY(platesOfTest.isNull());
}

QTEST_GUILESS_MAIN(tst_OptimizeCommands)
#include "tst_optimizecommands.moc"
