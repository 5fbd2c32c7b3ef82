// A test built in code, fitted with the real library and the signed default configuration.
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CurveFittingApi.h"
#include "DataClasses/CurveFixture.h"
#include "FuzzyCompare.h"

#include <QPointer>
#include <QTest>

#include <thread>

using namespace CurveFixture;

namespace {

// Builds a complete test in memory, with one rising and one falling analyte, and runs it through
// the real fitting library. buildTest() returns the owning pointer together with the ids the
// managers handed out, and both test slots start from it. The first follows one document from fit
// and cache through concentration estimates to its destruction. The second flattens fits into
// lists of numbers and checks that two documents fitted on separate threads give the same numbers
// as fitted in turn. Raw manager pointers taken from a built test are valid only while its shared
// pointer lives.
struct BuiltTest
{
    QSharedPointer<CTest> test;
    int plateId = -1;
    int risingId = -1;
    int fallingId = -1;
    int experimentId = -1;
    // Zero-based row and column, so this is J1. Row J exists on a 384-well plate but not on a
    // 96-well one, so the plate must keep its larger default size.
    CWellLocation unknownWell { 9, 0 };
};

BuiltTest buildTest()
{
    BuiltTest built;
    built.test
        = QSharedPointer<CTest>::create(nullptr, instrumentConfiguration(), userConfiguration(), false);
    CTest* test = built.test.data();
    built.risingId = test->analytes()->add(QStringLiteral("Rising"));
    built.fallingId = test->analytes()->add(QStringLiteral("Falling"));
    built.plateId = test->plates()->add(QStringLiteral("Plate 1"));

    CPlates* plates = test->plates();
    // The standards are grouped before their responses are filled in, because the filling below
    // addresses them by the group name "Std".
    plates->groupWells(
        built.plateId, standardWells(), CGroupData::Standard, standardLayout(), QStringLiteral("Std"));
    fillResponses(plates, built.plateId, QStringLiteral("Std"), built.risingId, rising);
    fillResponses(plates, built.plateId, QStringLiteral("Std"), built.fallingId, falling);

    // One unknown sample diluted 4 times whose undiluted response lies at 100 on both curves.
    plates->groupWells(built.plateId, { built.unknownWell }, CGroupData::Unknown,
        CReplicateData(1, 0, 0.0, 1, 4.0), QStringLiteral("Sample"));
    // The response is that of the diluted well, 100 on the curve, so the undiluted sample works
    // out at 4 * 100 = 400.
    plates->setResponse(built.plateId, built.unknownWell, rising(100.0), built.risingId);
    plates->setResponse(built.plateId, built.unknownWell, falling(100.0), built.fallingId);

    built.experimentId = test->experiments()->add(QStringLiteral("Experiment 1"));
    // This is the experiment's first curve, hence the index 0 under which the sample group is
    // added next.
    test->experiments()->appendCurve(built.experimentId, QStringLiteral("Std"),
        { { built.risingId, CCurveFit::FourPL }, { built.fallingId, CCurveFit::FourPL } }, QColor(), true);
    test->experiments()->addSampleGroup(built.experimentId, 0, QStringLiteral("Sample"), QColor(Qt::red));
    return built;
}

// Everything a fit produces except the id, which differs between runs.
QList<double> fitResults(const StandardCurve& curve)
{
    QList<double> values = curve.parameters();
    values << curve.lloq() << curve.lod() << curve.mdd() << curve.rSquared() << curve.slope()
           << double(curve.isCompetitive());
    // The sampled points are flattened as x, y pairs after the scalars, so a curve with a
    // different number of points also compares unequal.
    for (const QPointF& p : curve.curvePoints())
        values << p.x() << p.y();
    return values;
}

// Four options for two analytes give eight fits per call of fitAll(). The list is constant, so
// both threads can read it without a lock.
const QList<CCurveFit::FitOption> concurrentOptions { CCurveFit::FourPL, CCurveFit::FivePL,
    CCurveFit::Robust4PL, CCurveFit::Linear };

QList<QList<double>> fitAll(const BuiltTest& built)
{
    QList<QList<double>> results;
    // Results are ordered by option and then by analyte; two runs can be compared only because
    // this order is fixed.
    for (CCurveFit::FitOption option : concurrentOptions) {
        for (int analyte : { built.risingId, built.fallingId })
            results.append(
                fitResults(built.test->plates()->standardCurve(QStringLiteral("Std"), option, analyte)));
    }
    return results;
}

} // namespace

class TestEndToEndFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }

    void fitsReadsAndCloses()
    {
        BuiltTest built = buildTest();
        CTest* test = built.test.data();
        // Checked first, so that a configuration that failed to load is reported here and not as a
        // failed fit further down.
        QVERIFY(test->curveFittingApi()->isInitialized());
        CPlates* plates = test->plates();

        const CExperimentData* experiment = test->experiments()->byId(built.experimentId);
        QCOMPARE(experiment->curveCount(), 1);
        const ExperimentCurve entry = experiment->curves().first();

        // The counter is static and shared by all documents in the process, so only its increase
        // is meaningful, not its value.
        const int idsBefore = CurveFittingApi::curveIdCounter.loadRelaxed();
        QList<StandardCurve> curves;
        for (int analyte : { built.risingId, built.fallingId }) {
            const auto option = CCurveFit::FitOption(entry.fitMap().value(analyte));
            const StandardCurve first = plates->standardCurve(entry.standardName(), option, analyte);
            // The repeated request has to be answered from the cache: a new fit would carry a new
            // id.
            const StandardCurve again = plates->standardCurve(entry.standardName(), option, analyte);
            QVERIFY(!first.curveId().isEmpty());
            QCOMPARE(again.curveId(), first.curveId());
            curves.append(first);
        }
        // Each (group, option, analyte) was fitted exactly once.
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed() - idsBefore, 2);
        QVERIFY(curves[0].curveId() != curves[1].curveId());

        const StandardCurve& up = curves[0];
        const StandardCurve& down = curves[1];
        QVERIFY(!up.isCompetitive());
        QVERIFY(down.isCompetitive());
        // Eight levels with three replicates each, the blank level among them.
        QCOMPARE(up.replicateCounts(), QList<unsigned char>(8, 3));
        // Levels run from high to low, with the blank at concentration 0 last.
        QCOMPARE(up.concentrations().first(), 1000.0);
        QCOMPARE(up.concentrations().last(), 0.0);
        QVERIFY(up.rSquared() > 0.99);
        QVERIFY(down.rSquared() > 0.99);
        QCOMPARE(up.parameters().size(), 4);
        // The responses came from a logistic with its mid-point at 60.
        COMPARE_DOUBLE(up.parameters().at(2), 60.0, 0.1);
        // The equation of a rising curve opens with parameter 0, that of a falling one with
        // parameter 3, both printed with two decimals.
        QVERIFY(up.equation().startsWith(
            QStringLiteral("y = ") + QString::number(up.parameters().at(0), 'f', 2)));
        QVERIFY(down.equation().startsWith(
            QStringLiteral("y = ") + QString::number(down.parameters().at(3), 'f', 2)));

        // This share keeps the fitting bridge alive after the document is gone, which the closing
        // checks below depend on.
        const QSharedPointer<CurveFittingApi> api = test->curveFittingApi();
        const CWellData unknown = plates->byId(built.plateId)->well(built.unknownWell);
        QCOMPARE(unknown.dilutionFactor(built.risingId), 4.0);
        for (const StandardCurve& curve : curves) {
            // The last argument switches the dilution correction: false gives the concentration in
            // the well, about 100, and true multiplies it by the factor 4, about 400.
            const ConcentrationResult onCurve
                = api->estimateConcentration(unknown, curve.curveId(), curve.analyteId(), false);
            const ConcentrationResult diluted
                = api->estimateConcentration(unknown, curve.curveId(), curve.analyteId(), true);
            QVERIFY(onCurve.valid);
            QVERIFY(diluted.valid);
            COMPARE_DOUBLE(onCurve.value, 100.0, 0.1);
            COMPARE_DOUBLE(diluted.value, 4.0 * onCurve.value, 1e-12);
            // The derived estimates correct a well of an unknown group for its dilution on their own.
            COMPARE_DOUBLE(api->meanConcentration({ unknown }, curve.curveId(), curve.analyteId()).value,
                diluted.value, 1e-12);
        }

        // A mid-level standard reads back near its expected concentration, without dilution.
        const CWellData standard = plates->byId(built.plateId)->well(CWellLocation(3, 0));
        QCOMPARE(standard.group().type(), int(CGroupData::Standard));
        // Recovery is a ratio of measured to expected concentration, so 1 is a perfect read-back,
        // and anything from 0.9 to 1.1 is accepted.
        const ConcentrationResult recovery = api->recovery(standard, up.curveId(), built.risingId);
        QVERIFY(recovery.valid);
        COMPARE_DOUBLE_ABS(recovery.value, 1.0, 0.1);

        // Closing: the last shared pointer goes, and the test takes its managers and bridge with it.
        QWeakPointer<CurveFittingApi> weakApi = built.test->curveFittingApi();
        // A QPointer turns null when its object is destroyed, so it can be tested afterwards where
        // the raw pointer could not.
        QPointer<CPlates> platesAlive = plates;
        QVERIFY(!weakApi.isNull());
        // The references up and down point into this list and must not be used from here on.
        curves.clear();
        // After this the raw pointers test, plates and experiment dangle; only copies such as
        // entry and the well data remain usable.
        built.test.reset();
        QVERIFY(platesAlive.isNull());
        QVERIFY(!weakApi.isNull()); // our own share, taken above
        QWeakPointer<CurveFittingApi> lastShare = api;
        const_cast<QSharedPointer<CurveFittingApi>&>(api).reset();
        // The well data and curve entry still in scope evidently hold no share of the bridge, or
        // it would have survived.
        QVERIFY(lastShare.isNull());
    }

    void fittingTwoTestsAtOnceMatchesOneAfterTheOther()
    {
        const QList<QList<double>> reference = fitAll(buildTest());
        const QList<QList<double>> referenceAgain = fitAll(buildTest());
        // Agreement without threads is established first, so a later mismatch points to
        // interference between fits. List elements are compared with ==, not fuzzily, so the
        // results must be identical.
        QCOMPARE(referenceAgain, reference);

        // Each thread gets a document of its own, built beforehand on this thread; what the fits
        // can share is process-wide state such as the id counter.
        const BuiltTest first = buildTest();
        const BuiltTest second = buildTest();
        QList<QList<double>> firstResults;
        QList<QList<double>> secondResults;
        for (int round = 0; round < 3; ++round) {
            // Each lambda writes only its own result list, which is read again only after the
            // join.
            std::thread a([&] { firstResults = fitAll(first); });
            std::thread b([&] { secondResults = fitAll(second); });
            // Both joins come before the comparisons: a failing QCOMPARE returns from the
            // function, and destroying a thread that is still joinable would terminate the
            // program.
            a.join();
            b.join();
            QCOMPARE(firstResults, reference);
            QCOMPARE(secondResults, reference);
            // Fit again next round rather than reading the cache.
            first.test->plates()->setCurveCache({});
            second.test->plates()->setCurveCache({});
        }
    }
};

QTEST_MAIN(TestEndToEndFit)
#include "tst_endtoend_fit.moc"
