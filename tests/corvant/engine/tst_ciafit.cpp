// The competitive half of the quantitation object: ordering of the standards, recognising a falling
// standard set, the competitive fit judged against an independently found optimum of its weighted
// objective, concentrations read back, the drawn curve, and failures that change nothing.
// Runs with the library log open, so the diagnostic lines are exercised too.

#include "../models/ModelTestSupport.h"
#include "AlgLogger.h"
#include "FuzzyCompare.h"
#include "InitializeFixture.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <unistd.h>

namespace {

// The using-declarations make three inherited methods callable from the tests. They add no state
// and no behaviour, so what is tested is still the library's own code.
class Engine : public QuantitativeAnalysisProbe
{
public:
    using QuantitativeAnalysis::checkCompetitativeAssay;
    using QuantitativeAnalysis::DetectFirstNonBlankConc;
    using QuantitativeAnalysis::sortConsResps;
};

// Written out here: D at concentration 0, falling to A when S < 0.
double falling(double x, double A, double D, double C, double S)
{
    // With S < 0 and x = 0 the power is infinite, the fraction vanishes and the result is exactly
    // D, so the blank needs no special case. At x = C the power is 1 and the result is the
    // midpoint: A = 200, D = 20000, C = 50 gives 10100 at x = 50.
    return D + (A - D) / (std::pow(x / C, S) + 1.0);
}

// Standards as the program hands them over: groups from the highest concentration down, blank last.
struct Set
{
    QList<double> concs;
    QList<double> responses;
    QList<unsigned char> reps;
};

// Builds 24 standards in eight groups of three. The seed makes the noise repeatable from run to
// run, and different seeds give sets that differ only by noise. The noise is proportional to the
// response, so relNoise = 0.02 means about 2 % at every level.
Set fallingSet(double relNoise, unsigned seed, bool rising = false)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Set s;
    // Fourfold dilutions from 1000 down to 1000 / 4^6 = 0.244140625, then the blank. Tests rely on
    // this order: the last three entries are the blank.
    for (double c : { 1000.0, 250.0, 62.5, 15.625, 3.90625, 0.9765625, 0.244140625, 0.0 }) {
        for (int k = 0; k < 3; ++k) {
            // The rising set swaps A and D and keeps the negative S, so it starts at 200 for the
            // blank and climbs towards 20000.
            const double y = rising ? falling(c, 20000, 200, 50, -1.2) : falling(c, 200, 20000, 50, -1.2);
            s.concs << c;
            s.responses << y * (1.0 + relNoise * normal(gen));
        }
        s.reps << 3;
    }
    return s;
}

// Collects the result code and the output arguments of one competitive fit, starting from zeros
// and empty lists, so tests can compare several fits without declaring eight variables each time.
struct FitOut
{
    int result = 0;
    QList<double> fitted;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QList<double> cvs, recoveries;
};

FitOut fit(QuantitativeAnalysis& qa, const QString& id, const Set& s, SCTypes type, int points = 50)
{
    FitOut o;
    // Responses come before concentrations here, and both are QList<double>, so exchanging them
    // would still compile.
    o.result = qa.fitStandardCurveCIA(id, s.responses, s.concs, s.reps, type, points, o.fitted, o.points,
        o.rSquared, o.lloq, o.slope, o.lod, o.cvs, o.recoveries);
    return o;
}

bool sameSummary(const CurveSummary& a, const CurveSummary& b)
{
    // The memcmp covers five doubles starting at bottom, so it relies on those members lying next
    // to each other in CurveSummary. It compares bits: equal NaNs match, while 0.0 and -0.0
    // differ. The members compared with == behave the other way round, so a NaN in one of them
    // makes the summaries count as different.
    return std::memcmp(&a.bottom, &b.bottom, sizeof(double) * 5) == 0 && a.reservedType == b.reservedType
        && a.rSquared == b.rSquared && a.fitStdError == b.fitStdError && a.LOD == b.LOD && a.LLOQ == b.LLOQ
        && a.MDC == b.MDC;
}

// The library's own log (the test's copy of the log class is another instance).
QByteArray logText()
{
    // A throwaway object is enough to reach the log, because the logger it returns is the one that
    // the objects under test write to.
    QuantitativeAnalysis qa;
    AlgLogger* logger = qa.GetAlgLogger();
    if (!logger || !logger->file)
        return {};
    // Lines still held in the stream's buffer would be absent when the file is opened again by its
    // path.
    std::fflush(logger->file);
    // The logger exposes an open stream, not a file name, so the name is recovered from the
    // descriptor through the link under /proc/self/fd. This ties the test to Linux.
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fileno(logger->file)));
    return InitializeFixture::readAll(path);
}

} // namespace

// Only initTestCase calls initialize. Every other test makes its own Engine, so stored curves and
// the current summary do not carry over from one test or data row to the next.
class tst_CiaFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ordersStandards();
    void recognisesFallingStandards();
    void fitReachesTheOptimum();
    void curvePointGrid_data();
    void curvePointGrid();
    void failedFitChangesNothing_data();
    void failedFitChangesNothing();
    void refusedStandardsChangeNothing_data();
    void refusedStandardsChangeNothing();
    void estimateLooksUpTheCurve();
    void estimateWithoutResponses();

private:
    QuantitativeAnalysisParams m_params;
};

void tst_CiaFit::initTestCase()
{
    // This engine ends with the function; the tests later reach the log through other objects. If
    // a check fails here, Qt Test runs none of the tests that follow. The parameters are a member,
    // so they outlive this local engine.
    Engine qa;
    QVERIFY(qa.initialize(InitializeFixture::signedConfigPath(), &m_params, true));
    QVERIFY(qa.GetAlgLogger());
}

void tst_CiaFit::ordersStandards()
{
    // The counts 2, 3, 4 do not describe the four pairs of standards passed with them; they differ
    // from each other so that a reversal shows. The 9 already in the list shows that existing
    // entries are kept, at the end.
    Engine qa;
    QList<double> responses, concs;
    QList<unsigned char> counts { 9 };
    double lowest = 0;
    QCOMPARE(qa.DetectFirstNonBlankConc({ 1, 2, 3, 4, 5, 6, 7, 8 }, { 10, 10, 1, 1, 0.1, 0.1, 0, 0 },
                 { 2, 3, 4 }, responses, concs, counts, lowest),
        0);
    // The lowest concentration above zero is 0.1, and a hundredth of it just equals the cap of
    // 0.001, so both blanks become 0.001 and sort first. The lowest value reported is that of the
    // real standard, not the replaced blank.
    QCOMPARE(concs, (QList<double> { 0.001, 0.001, 0.1, 0.1, 1, 1, 10, 10 }));
    QCOMPARE(lowest, 0.1);
    // Responses travel with their concentrations; the counts are reversed in front of what was there.
    QCOMPARE(responses, (QList<double> { 7, 8, 5, 6, 3, 4, 1, 2 }));
    QCOMPARE(counts, (QList<unsigned char> { 4, 3, 2, 9 }));

    // No positive concentration: the lowest stays 100000 and blanks go to 0.001.
    responses.clear();
    concs.clear();
    counts.clear();
    qa.DetectFirstNonBlankConc({ 5, 6 }, { 0, 0 }, { 2 }, responses, concs, counts, lowest);
    QCOMPARE(lowest, 100000.0);
    QCOMPARE(concs, (QList<double> { 0.001, 0.001 }));

    // A small lowest standard moves the blank to a hundredth of it.
    concs.clear();
    // 0.02 / 100 = 0.0002 lies under the cap of 0.001, so the blank takes it. It also moves from
    // second place in the input to first. Only concs is emptied beforehand, as it is the only list
    // compared here.
    qa.DetectFirstNonBlankConc({ 5, 6, 7 }, { 0.02, 0, 0.5 }, { 1, 1, 1 }, responses, concs, counts, lowest);
    QCOMPARE(concs, (QList<double> { 0.0002, 0.02, 0.5 }));

    // The first list is the sort key and the second follows it. The results are added behind what
    // the output lists already hold, so -1 and -2 stay in front and are not sorted in.
    QList<double> sortedC { -1 }, sortedR { -2 };
    qa.sortConsResps({ 3, 1, 2 }, { 30, 10, 20 }, sortedC, sortedR);
    QCOMPARE(sortedC, (QList<double> { -1, 1, 2, 3 }));
    QCOMPARE(sortedR, (QList<double> { -2, 10, 20, 30 }));
}

void tst_CiaFit::recognisesFallingStandards()
{
    Engine qa;
    const Set down = fallingSet(0.02, 11);
    // The answer comes from a trial fit of the robust competitive 4PL, which is stored under a
    // fixed id and leaves its slope in the summary. A negative slope goes with a falling set.
    QVERIFY(qa.checkCompetitativeAssay(down.responses, down.concs, down.reps));
    QVERIFY(qa.curves().contains(QStringLiteral("checkCompetitativeAssay_18")));
    QVERIFY(qa.m_summary.slope < 0);
    // This pointer serves only for an address comparison once the next check has run, because that
    // check replaces the curve stored under the id. Anything read through it must be read before
    // then.
    CurveFit* checkCurve = qa.curves().value(QStringLiteral("checkCompetitativeAssay_18"));
    QCOMPARE(checkCurve->curveType(), int(SCCIARobustLogistic4PL));

    const Set up = fallingSet(0.02, 12, true);
    QVERIFY(!qa.checkCompetitativeAssay(up.responses, up.concs, up.reps));
    // Both checks store under the same id, so repeated checks do not pile up curves.
    QCOMPARE(qa.curves().size(), 1);
    QVERIFY(qa.curves().value(QStringLiteral("checkCompetitativeAssay_18")) != checkCurve); // replaced
    // One read after both checks is enough, since the answers 1 and 0 were each logged by their
    // own call.
    const QByteArray log = logText();
    QVERIFY(log.contains(", bCIAssay=0"));
    QVERIFY(log.contains(", bCIAssay=1"));
    QVERIFY(log.contains("CurveFitCIARobustLogistic::FitLogisticCurves initial values: yBot="));
    QVERIFY(log.contains(" g_lowestBottom="));
    QVERIFY(log.contains("CurveFitCIARobustLogistic::FitLogisticCurves fitted min value "));
    // The statistics line is written before the slope is handed out, so its curve slope reads 0.
    QVERIFY(
        log.contains("fitStandardCurveCIA:: Stat for fitted scType: 18 for scID=checkCompetitativeAssay_18 "
                     "RSquared="));
    QVERIFY(log.contains(" slopeCurve=0\n"));

    // A check whose fit fails (no positive concentration) answers no and stores nothing new.
    CurveFit* before = qa.curves().value(QStringLiteral("checkCompetitativeAssay_18"));
    QVERIFY(!qa.checkCompetitativeAssay(up.responses, QList<double>(up.concs.size(), 0.0), up.reps));
    QCOMPARE(qa.curves().value(QStringLiteral("checkCompetitativeAssay_18")), before);
}

void tst_CiaFit::fitReachesTheOptimum()
{
    // Judges the fit by its objective instead of by the parameters that made the data, because
    // noise moves the best parameters away from those. The test rebuilds the weighted objective,
    // minimises it on its own and compares both the value and the position of the minimum. The
    // fitted curve is then used to read concentrations back.
    Engine qa;
    const Set s = fallingSet(0.03, 2026);
    QVERIFY(qa.checkCompetitativeAssay(s.responses, s.concs, s.reps));

    const FitOut o = fit(qa, QStringLiteral("curve"), s, SCCIALogistic4PL);
    QCOMPARE(o.result, 0);
    // A copy, so the expectations below stay fixed whatever later calls put into m_summary.
    const CurveSummary sum = qa.m_summary;
    // A four-parameter curve has no free asymmetry; the value stays at 1, which is why falling()
    // can stand in for the model below.
    QCOMPARE(sum.asymmetry, 1.0);

    // The standards as the fit sees them: ascending, the blank at a hundredth of the lowest
    // standard (capped at 0.001).
    ModelTest::Standards st;
    // Sorting indices keeps each response with its concentration, and the stable sort leaves
    // replicates in their given order.
    std::vector<int> order(size_t(s.concs.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s.concs[a] < s.concs[b]; });
    for (int i : order) {
        // 0.244140625 / 100 is about 0.00244, above the cap, so the blank is placed at 0.001 here.
        st.concs << (s.concs[i] == 0.0 ? std::min(0.001, 0.244140625 / 100) : s.concs[i]);
        st.responses << s.responses[i];
    }
    // The counts are not reversed along with the standards; every group has three replicates, so
    // the list reads the same both ways.
    st.reps = s.reps;
    // Every response lies above 0.3, so each point is weighted by 1 / response^2.
    std::vector<double> w;
    // For squared residuals this weight makes equal relative misses count equally: 200 off at
    // 20000 weighs as much as 10 off at 1000. The tiny addend does not matter at these responses.
    for (double r : st.responses)
        w.push_back(1.0 / ((r + 1e-10) * (r + 1e-10)));
    auto objectiveAt = [&](double A, double D, double C, double S) {
        return ModelTest::objective(st, w, [&](double x) { return falling(x, A, D, C, S); });
    };
    // Evaluated by the test's own objective at the library's parameters, so both sides of the
    // comparison use one formula.
    const double library = objectiveAt(sum.bottom, sum.top, sum.EC50, sum.slope);

    // The search must keep the bottom above 0.6 times the smallest response. Without noise the
    // highest standard reads about 729, which puts the bound near 438, well above the 200 the data
    // were made with. The bottom found is therefore not expected to be 200.
    const double lowestB = 0.6 * *std::min_element(st.responses.cbegin(), st.responses.cend());
    auto f = [&](const std::vector<double>& v) {
        // A huge but finite value walls off forbidden parameters while still comparing normally. A
        // negative C would otherwise give the power of a negative number and so NaN, which no
        // search can rank.
        return v[0] <= lowestB || v[2] <= 0 ? 1e300 : objectiveAt(v[0], v[1], v[2], v[3]);
    };
    double best = 0;
    // Several starting points make it less likely that the reference is only a local minimum.
    const std::vector<double> optimum = ModelTest::minimiseThoroughly(f,
        { { 200, 20000, 50, -1.2 }, { 300, 15000, 20, -0.8 }, { 150, 25000, 120, -1.8 },
            { 400, 19000, 5, -1 } },
        &best);
    // The two limits guard different things. The library may be at most 0.01 % worse than the
    // reference. It may hardly be better at all, since a clearly lower value would mean that the
    // reference search missed the minimum or that the library left the allowed region.
    QVERIFY2(library <= best * (1 + 1e-4) && library >= best * (1 - 1e-9),
        qPrintable(QStringLiteral("library %1, optimum %2").arg(library, 0, 'g', 12).arg(best, 0, 'g', 12)));
    // The bottom gets the widest tolerance: no standard reaches it, as even the true curve is
    // still far above its floor at 1000.
    COMPARE_DOUBLE(sum.bottom, optimum[0], 2e-2);
    COMPARE_DOUBLE(sum.top, optimum[1], 2e-3);
    COMPARE_DOUBLE(sum.EC50, optimum[2], 1e-2);
    COMPARE_DOUBLE(sum.slope, optimum[3], 1e-2);

    // The slope reported is that of the straight line through all standards.
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    // Ordinary least squares without weights, slope = sxy / sxx about the means. It runs over st,
    // so the blanks enter at 0.001 and not at 0.
    for (int i = 0; i < st.concs.size(); ++i) {
        sx += st.concs[i];
        sy += st.responses[i];
    }
    const double mx = sx / st.concs.size(), my = sy / st.concs.size();
    for (int i = 0; i < st.concs.size(); ++i) {
        sxy += (st.concs[i] - mx) * (st.responses[i] - my);
        sxx += (st.concs[i] - mx) * (st.concs[i] - mx);
    }
    COMPARE_DOUBLE(o.slope, sxy / sxx, 1e-6);
    QVERIFY(o.rSquared > 0.99 && o.rSquared <= 1.0);
    // Each limit may be -1 or positive; 0 and other negative values are refused.
    QVERIFY(o.lod == -1.0 || o.lod > 0);
    QVERIFY(o.lloq == -1.0 || o.lloq > 0);
    COMPARE_DOUBLE(sum.LOD, o.lod, 1e-15);
    COMPARE_DOUBLE(sum.LLOQ, o.lloq, 1e-15);

    // Mid-curve responses of the fitted curve return their concentrations; those of the true
    // curve land near theirs (3 % noise on the standards).
    const QList<double> mid { 2.0, 10.0, 50.0, 200.0 };
    QList<double> onFitted, onTrue;
    for (double x : mid) {
        onFitted << falling(x, sum.bottom, sum.top, sum.EC50, sum.slope);
        onTrue << falling(x, 200, 20000, 50, -1.2);
    }
    QList<double> concs;
    QList<std::pair<double, double>> ranges;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    QCOMPARE(
        qa.estimateConcentrationCIA(QStringLiteral("curve"), onFitted, mid, 0.05, concs, ranges, fc, bc), 0);
    for (int i = 0; i < mid.size(); ++i) {
        COMPARE_DOUBLE(concs[i], mid[i], 1e-6);
        QCOMPARE(bc[i], BackCalcNone);
    }
    // Near the top a small error of the fitted top moves the reading far, so only from 10 on.
    qa.estimateConcentrationCIA(QStringLiteral("curve"), onTrue, mid, 0.05, concs, ranges, fc, bc);
    for (int i = 1; i < mid.size(); ++i)
        QVERIFY2(std::fabs(concs[i] / mid[i] - 1) < 0.3, qPrintable(QString::number(concs[i])));

    // The back-calculated standards are the curve's readings of the sorted responses.
    // (Replicates may come in any order within their group.)
    qa.estimateConcentrationCIA(QStringLiteral("curve"), st.responses, st.concs, 0.05, concs, ranges, fc, bc);
    QList<double> fitted = o.fitted;
    std::sort(fitted.begin(), fitted.end());
    std::sort(concs.begin(), concs.end());
    QCOMPARE(fitted, concs);
}

void tst_CiaFit::curvePointGrid_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("logistic") << int(SCCIALogistic4PL);
    QTest::newRow("robust") << int(SCCIARobustLogistic4PL);
    QTest::newRow("line") << int(SCLinear);
}

void tst_CiaFit::curvePointGrid()
{
    QFETCH(int, type);
    Set s;
    // Five falling levels with two replicates each, the second 2 % above the first, the last level
    // being the blank.
    const double concs[] = { 1000, 100, 10, 1, 0 };
    const double responses[] = { 50, 200, 800, 1500, 1800 };
    for (int g = 0; g < 5; ++g) {
        s.concs << concs[g] << concs[g];
        s.responses << responses[g] << responses[g] * 1.02;
        s.reps << 2;
    }
    Engine qa;
    const FitOut o = fit(qa, QStringLiteral("grid"), s, SCTypes(type));
    QCOMPARE(o.result, 0);
    QCOMPARE(o.points.size(), 50);
    CurveFit* curve = qa.curves().value(QStringLiteral("grid"));
    for (int i = 0; i < 50; ++i) {
        // 50 points make 49 steps. Logistic types are spaced evenly in the logarithm from the
        // lowest positive standard to the highest, 10^0 = 1 to 10^3 = 1000. The line is spaced
        // evenly from 1 to 1150, which is 1.15 times the highest. The first point is then pulled
        // down to 0.75 in both cases.
        double x = type == SCLinear ? 1 + (1150.0 - 1) * i / 49 : std::pow(10.0, 3.0 * i / 49);
        if (i == 0)
            x *= 0.75;
        COMPARE_DOUBLE(o.points[i].x(), x, 1e-12);
        // The drawn points must lie on the stored curve itself, evaluated at the same x.
        COMPARE_DOUBLE(o.points[i].y(), curve->EvaluateFittedModel(x), 1e-12);
    }
    if (type != SCLinear) {
        const CurveSummary& sum = qa.m_summary;
        // Point 7 lies at 10^(3/7), about 2.68. Checking it against the written-out formula ties
        // the summary's parameters to the drawn curve, which the loop above does not do. A line
        // has no such parameters.
        COMPARE_DOUBLE(
            o.points[7].y(), falling(o.points[7].x(), sum.bottom, sum.top, sum.EC50, sum.slope), 1e-12);
    }
    QCOMPARE(o.fitted.size(), 10);
}

void tst_CiaFit::failedFitChangesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("noConcentrations");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("expected");
    // -2 marks a type the competitive fit does not take, -1 a fit of an accepted type that failed.
    QTest::newRow("non-competitive type") << int(SCUni4PL) << false << 50 << -2;
    for (int type :
        { SCUni5PL, SCTwoComp4PL, SCTwoComp5PL, SCRobust4PL, SCRobust5PL, SCStdFormula4PL, SCStdFormula5PL })
        QTest::newRow(qPrintable(QStringLiteral("non-competitive type %1").arg(type)))
            << type << false << 50 << -2;
    QTest::newRow("no such type") << 7 << false << 50 << -2;
    QTest::newRow("nothing to draw") << int(SCCIALogistic4PL) << true << 50 << -1;
    QTest::newRow("one curve point") << int(SCCIALogistic4PL) << false << 1 << -1;
    QTest::newRow("line through one concentration") << int(SCLinear) << true << 50 << -1;
}

void tst_CiaFit::failedFitChangesNothing()
{
    QFETCH(int, type);
    QFETCH(bool, noConcentrations);
    QFETCH(int, points);
    QFETCH(int, expected);
    Engine qa;
    const Set good = fallingSet(0.02, 5);
    // The good curve and the failing fit share one id, so a failure that stored or removed
    // anything would show as a changed pointer or count.
    QCOMPARE(fit(qa, QStringLiteral("kept"), good, SCCIALogistic4PL).result, 0);
    CurveFit* kept = qa.curves().value(QStringLiteral("kept"));
    const CurveSummary before = qa.m_summary;

    // A rising set is as far from the kept falling one as possible, so any of its values reaching
    // the summary would be noticed.
    Set bad = fallingSet(0.02, 6, true);
    if (noConcentrations)
        bad.concs = QList<double>(bad.concs.size(), 0.0);
    const FitOut o = fit(qa, QStringLiteral("kept"), bad, SCTypes(type), points);
    QCOMPARE(o.result, expected);
    QCOMPARE(qa.lastFitFailure(),
        expected == -2 ? FitFailureCurveType
                       : (noConcentrations ? FitFailureNoConcentration : FitFailureModel));
    // 0 after a failure before the limits; a failure while drawing comes after them.
    if (expected == -2 || type == SCLinear)
        QCOMPARE(o.slope, 0.0);
    else if (points < 2)
        QVERIFY(o.slope > 0); // the rising set's straight line
    QCOMPARE(qa.curves().size(), 1);
    QCOMPARE(qa.curves().value(QStringLiteral("kept")), kept);
    QVERIFY(sameSummary(qa.m_summary, before));
    if (expected == -2)
        QVERIFY(logText().contains(QByteArray("fitStandardCurveCIA: Not supported standard curve type ")
            + QByteArray::number(type) + " for scID=kept"));
}

void tst_CiaFit::refusedStandardsChangeNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("line");
    // These names exist only in this function. The test compares the column with 0 and 1 and takes
    // anything else as the median case, so the order here must stay as it is.
    enum { ZeroBlank, OneLevel, MedianZero };
    const QString zero
        = QStringLiteral("fitStandardCurveCIA: Refused standards: a weighting base of 0 for scType: ");
    const QString level = QStringLiteral("fitStandardCurveCIA: Refused standards: fewer than two distinct "
                                         "concentrations above zero for scID=kept");
    // The line and the spline are refused on the same grounds as the logistic types. The message
    // about levels names no type, while the one about weighting ends with its number.
    for (int type : { int(SCCIALogistic4PL), int(SCCIALogistic5PL), int(SCCIARobustLogistic4PL),
             int(SCCIARobustLogistic5PL), int(SCLinear), int(SCCubicSpline) }) {
        QTest::newRow(qPrintable(QStringLiteral("type %1, blank of zeros").arg(type)))
            << type << int(ZeroBlank) << zero + QString::number(type) + QStringLiteral(" for scID=kept");
        QTest::newRow(qPrintable(QStringLiteral("type %1, one level").arg(type)))
            << type << int(OneLevel) << level;
    }
    // Under 0.3 the robust fit weights by the group median: two zeros of three make it 0.
    QTest::newRow("robust, median 0")
        << int(SCCIARobustLogistic4PL) << int(MedianZero) << zero + QStringLiteral("18 for scID=kept");
}

void tst_CiaFit::refusedStandardsChangeNothing()
{
    QFETCH(int, type);
    QFETCH(int, change);
    QFETCH(QString, line);
    Engine qa;
    QCOMPARE(fit(qa, QStringLiteral("kept"), fallingSet(0.02, 5), SCCIALogistic4PL).result, 0);
    CurveFit* kept = qa.curves().value(QStringLiteral("kept"));
    const CurveSummary before = qa.m_summary;

    // The last group is the blank at concentration 0, the group before it the lowest standard.
    Set bad = fallingSet(0.02, 6);
    const qsizetype n = bad.responses.size();
    // Three replicates per group make the last three responses the whole blank group.
    if (change == 0) {
        bad.responses[n - 1] = bad.responses[n - 2] = bad.responses[n - 3] = 0.0;
    } else if (change == 1) {
        // Every positive concentration becomes 62.5. With the blank that still leaves two
        // different values, but only one above zero, and only those count.
        for (double& c : bad.concs)
            c = c > 0.0 ? 62.5 : 0.0;
    } else {
        // The blank reads 0.2, 0, 0: its mean is about 0.067 but its median is 0, so only
        // weighting by the median meets a zero base.
        bad.responses[n - 1] = bad.responses[n - 2] = 0.0;
        bad.responses[n - 3] = 0.2;
    }
    const FitOut o = fit(qa, QStringLiteral("kept"), bad, SCTypes(type));
    QCOMPARE(o.result, -1);
    QCOMPARE(qa.lastFitFailure(), change == 1 ? FitFailureOneConcentration : FitFailureZeroWeighting);
    QCOMPARE(o.slope, 0.0);
    QVERIFY(o.points.isEmpty());
    QCOMPARE(qa.curves().size(), 1);
    QCOMPARE(qa.curves().value(QStringLiteral("kept")), kept);
    QVERIFY(sameSummary(qa.m_summary, before));
    QVERIFY2(logText().contains(line.toUtf8()), qPrintable(line));
}

void tst_CiaFit::estimateLooksUpTheCurve()
{
    Engine qa;
    QCOMPARE(fit(qa, QStringLiteral("a"), fallingSet(0.02, 1), SCCIALogistic4PL).result, 0);
    const CurveSummary first = qa.m_summary;
    // Doubling the responses gives the second curve a clearly different summary, so it can be told
    // which of the two is current.
    Set other = fallingSet(0.02, 2);
    for (double& r : other.responses)
        r *= 2;
    QCOMPARE(fit(qa, QStringLiteral("b"), other, SCCIALogistic4PL).result, 0);
    QVERIFY(!sameSummary(qa.m_summary, first));

    // The outputs start with recognisable values, to show that an unknown id leaves them untouched
    // instead of emptying them.
    QList<double> concs { 1 }, expectedConcs { 1 };
    QList<std::pair<double, double>> ranges { { 1, 1 } };
    QList<FittedConcFlag> fc { FitConcBelowLOD };
    QList<BackCalcFlag> bc { BackCalcAboveCurve };
    const CurveSummary beforeMissing = qa.m_summary;
    QCOMPARE(
        qa.estimateConcentrationCIA(QStringLiteral("c"), { 500 }, expectedConcs, 0.05, concs, ranges, fc, bc),
        -2);
    QCOMPARE(concs, QList<double> { 1 });
    QCOMPARE(fc.size(), 1);
    QVERIFY(sameSummary(qa.m_summary, beforeMissing));
    QVERIFY(logText().contains(
        "estimateConcentrationCIA: No standard curve object associated with ID for scID=c"));

    // A known id, whatever the responses, puts that curve's summary in place.
    QCOMPARE(qa.estimateConcentrationCIA(
                 QStringLiteral("a"), { 1e9, 5000, -3 }, { 1, 2, 3 }, 0.05, concs, ranges, fc, bc),
        0);
    // Curve b was fitted last, yet the summary is now that of a: estimating switches the current
    // summary as well as reading the curve.
    QVERIFY(sameSummary(qa.m_summary, first));
    // The flags speak of the response, not the concentration. On a falling curve a response above
    // the top belongs to the low-concentration end.
    QCOMPARE(bc, (QList<BackCalcFlag> { BackCalcAboveCurve, BackCalcNone, BackCalcBelowCurve }));
    // Far above the top the low-concentration line gives a value below its range: the limit.
    QCOMPARE(concs[0], 1e-5);
}

void tst_CiaFit::estimateWithoutResponses()
{
    Engine qa;
    QCOMPARE(fit(qa, QStringLiteral("e"), fallingSet(0.02, 3), SCCIALogistic4PL).result, 0);
    // The lists are filled beforehand, so finding them empty shows that they were cleared. No
    // responses is a success with empty results, unlike an unknown id.
    QList<double> concs { 4, 4 };
    QList<std::pair<double, double>> ranges { { 1, 1 } };
    QList<FittedConcFlag> fc { FitConcBelowLOD };
    QList<BackCalcFlag> bc { BackCalcAboveCurve };
    QCOMPARE(qa.estimateConcentrationCIA(QStringLiteral("e"), {}, {}, 0.05, concs, ranges, fc, bc), 0);
    QVERIFY(concs.isEmpty() && ranges.isEmpty() && fc.isEmpty() && bc.isEmpty());
    // The information line has no first or last entries to show.
    const QByteArray log = logText();
    QVERIFY(log.contains(" expectConcs0=nan expectConcsN=nan resp0=nan respN=nan bcConc0=nan bcConcN=nan "
                         "FCFlags0=none FCFlagsN=none BCFlags0=none BCFlagsN=none"));
}

// Provides a main() with a core application and no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CiaFit)
#include "tst_ciafit.moc"
