#include "CurveFit.h"
#include "FuzzyCompare.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

#include <type_traits>

namespace {

// Raised by every CountedCurve destructor and never lowered.
int g_destroyed = 0;

class CountedCurve : public CurveFit
{
public:
    // The count rises even when the object is deleted through a CurveFit pointer, since this
    // overrides a virtual destructor.
    ~CountedCurve() override { ++g_destroyed; }
    int FitLogisticCurves(const QList<double>&, const QList<double>&, double, double, double) override
    {
        return 0;
    }
    int ConcentrationByFittedCurve(double, double& conc) override
    {
        conc = 0.0;
        return 0;
    }
    double EvaluateFittedModel(double) override { return 0.0; }
    void GetFitStatistics(double*, double*, double*, double*, double*) override { }
    void GetModelParameters(double*, double*, double*, double*, double*) override { }
};

} // namespace

// Copies would share curve objects that both destructors delete.
static_assert(!std::is_copy_constructible_v<QuantitativeAnalysis>);
static_assert(!std::is_copy_assignable_v<QuantitativeAnalysis>);

class tst_QuantitativeAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void newObject();
    void paramsDefaults();
    void curveTypeTables();
    void fitCandidateStart();
    void cleanUpDestroysEveryCurve();
    void destructorDestroysCurves();
};

void tst_QuantitativeAnalysis::newObject()
{
    QuantitativeAnalysisProbe qa;
    QVERIFY(qa.curves().isEmpty());
    QVERIFY(!qa.isInitialized());
    QCOMPARE(qa.params(), nullptr);
    // QCOMPARE's tolerance for doubles is relative, so against 0.0 only an exact zero passes.
    const CurveSummary& s = qa.m_summary;
    QCOMPARE(s.bottom, 0.0);
    QCOMPARE(s.slope, 0.0);
    QCOMPARE(s.EC50, 0.0);
    QCOMPARE(s.top, 0.0);
    QCOMPARE(s.asymmetry, 0.0);
    QCOMPARE(s.reservedType, 4);
    QCOMPARE(s.rSquared, 0.0);
    QCOMPARE(s.fitStdError, 0.0);
    // These three start at -1 rather than 0, so an unset limit differs from a limit of zero.
    QCOMPARE(s.LOD, -1.0);
    QCOMPARE(s.LLOQ, -1.0);
    QCOMPARE(s.MDC, -1.0);
}

void tst_QuantitativeAnalysis::paramsDefaults()
{
    QuantitativeAnalysisParams p;
    QCOMPARE(p.reserved, 0);
    QCOMPARE(p.mddCoeff, 2.5);
    QCOMPARE(p.lodCoeff, 2.5);
    QCOMPARE(p.recoveryTolerance, 20);
    QCOMPARE(p.cvLimit, 20);
    // Every member gets a value other than its default, so one left out of the assignment would
    // still show its default below.
    QuantitativeAnalysisParams q;
    q.reserved = 3;
    q.mddCoeff = 1.5;
    q.lodCoeff = 3.0;
    q.recoveryTolerance = 30;
    q.cvLimit = 15;
    p = q;
    QCOMPARE(p.reserved, 3);
    QCOMPARE(p.mddCoeff, 1.5);
    QCOMPARE(p.lodCoeff, 3.0);
    QCOMPARE(p.recoveryTolerance, 30);
    QCOMPARE(p.cvLimit, 15);
}

void tst_QuantitativeAnalysis::curveTypeTables()
{
    QCOMPARE(QuantitativeAnalysis::BestFitCurvesNum, 4);
    QCOMPARE(QuantitativeAnalysis::AutoFitCurvesNum, 2);
    // The tables are plain arrays, so the list is built from a begin and end pointer; the counts
    // are checked first because they set that end.
    const QList<int> best(QuantitativeAnalysis::BestFitCurves,
        QuantitativeAnalysis::BestFitCurves + QuantitativeAnalysis::BestFitCurvesNum);
    const QList<int> autoFit(QuantitativeAnalysis::AutoFitCurves,
        QuantitativeAnalysis::AutoFitCurves + QuantitativeAnalysis::AutoFitCurvesNum);
    QCOMPARE(best, (QList<int> { 4, 5, 9, 10 }));
    QCOMPARE(autoFit, (QList<int> { 4, 5 }));
    // Sampled enumerators pin the numbering: inserting one ahead of them would shift the later
    // values.
    QCOMPARE(int(SCLinear), 2);
    QCOMPARE(int(SCTwoComp5PL), 8);
    QCOMPARE(int(SCStdFormula4PL), 14);
    QCOMPARE(int(SCCIARobustLogistic5PL), 19);
}

void tst_QuantitativeAnalysis::fitCandidateStart()
{
    const FitCandidate candidate;
    QCOMPARE(candidate.LLOQ, 3.4028234663852886e38);
    QVERIFY(candidate.scID.isEmpty());
    QVERIFY(candidate.curvePoints.isEmpty());
    QVERIFY(candidate.outliers.isEmpty());
}

void tst_QuantitativeAnalysis::cleanUpDestroysEveryCurve()
{
    g_destroyed = 0;
    QuantitativeAnalysisProbe qa;
    qa.cleanUp(); // empty: nothing happens
    QCOMPARE(g_destroyed, 0);
    qa.curves().insert(QStringLiteral("1"), new CountedCurve);
    qa.curves().insert(QStringLiteral("2"), new CountedCurve);
    qa.curves().insert(QStringLiteral("empty"), nullptr); // skipped
    // Three entries but two objects: the null one adds nothing to the count, yet its key has to go
    // too. The count is read while qa still exists, so its destructor cannot have contributed.
    qa.cleanUp();
    QCOMPARE(g_destroyed, 2);
    QVERIFY(qa.curves().isEmpty());
}

void tst_QuantitativeAnalysis::destructorDestroysCurves()
{
    // The inner block ends the engine's life before the count is read; without it the destructor
    // would run only after the comparison.
    g_destroyed = 0;
    {
        QuantitativeAnalysisProbe qa;
        qa.curves().insert(QStringLiteral("a"), new CountedCurve);
        qa.curves().insert(QStringLiteral("b"), new CountedCurve);
        qa.curves().insert(QStringLiteral("c"), new CountedCurve);
    }
    QCOMPARE(g_destroyed, 3);
}

QTEST_GUILESS_MAIN(tst_QuantitativeAnalysis)
#include "tst_quantitativeanalysis.moc"
