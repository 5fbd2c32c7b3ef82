// Parallel-line similarity and relative potency without an algorithm configuration, so every pair
// whose lines can be formed counts as parallel: the potency of a shifted power law, its Fieller
// limits and the line variances recomputed here, the choice of the common window, and the cases
// that cannot be tested.

#include "FuzzyCompare.h"
#include "SimilarityFixture.h"

#include <QTest>

#include <cmath>

using namespace SimilarityFixture;

namespace {

// Input order for a fit: groups from the highest concentration down.
void fitAsProgramDoes(Engine& qa, const QString& id, const Standards& s)
{
    QList<double> concs, responses, fitted, cvs, recoveries;
    QList<unsigned char> reps;
    for (qsizetype i = s.concs.size() - 1; i >= 0; --i) {
        concs << s.concs[i];
        responses << s.responses[i];
    }
    for (qsizetype g = s.reps.size() - 1; g >= 0; --g)
        reps << s.reps[g];
    QList<QPointF> points;
    double r2 = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.fitStandardCurveCIA(id, responses, concs, reps, SCCIALogistic4PL, 50, fitted, points, r2,
                 lloq, slope, lod, cvs, recoveries),
        0);
}

// A record and an output the library should leave as they are.
struct Sentinels
{
    SuitabilityTesting record { true, 6.0, 7.0, 8.0, 9.0 };
    double relativePotency = 5.0;
};

} // namespace

class tst_Similarity : public QObject
{
    Q_OBJECT
private slots:
    void shiftedPowerLaw();
    void varianceOfEstimators();
    void sameCurveTwice();
    void windowLeavesBentGroupsOut();
    void notTestable_data();
    void notTestable();
    void unknownCurve();
};

void tst_Similarity::shiftedPowerLaw()
{
    const double k = 2.5;
    const Standards ref = powerLaw(9, 3, 50.0, 0.8, 0.02, 7);
    const Standards test = powerLaw(9, 3, 50.0, 0.8, 0.02, 7, k);
    Engine qa;
    fitAsProgramDoes(qa, QStringLiteral("ref"), ref);
    fitAsProgramDoes(qa, QStringLiteral("test"), test);

    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result), 0);
    QVERIFY(result.suitable);
    COMPARE_DOUBLE(rp, k, 1e-6);
    COMPARE_DOUBLE(result.relativePotency, k, 1e-6);
    COMPARE_DOUBLE(result.parallelism, 1.0, 1e-9);
    QVERIFY2(result.rp_ll < k && k < result.rp_ul,
        qPrintable(QStringLiteral("%1 .. %2").arg(result.rp_ll).arg(result.rp_ul)));

    // The limits are Fieller's for one of the common windows (at least 4 of the 7 middle groups).
    bool matched = false;
    QStringList candidates;
    for (int high = 0; high <= 3; ++high)
        for (int low = 0; high + low <= 3; ++low) {
            std::vector<double> rx, ry, tx, ty;
            logPoints(ref, 2 + low, 9 - high, rx, ry);
            logPoints(test, 2 + low, 9 - high, tx, ty);
            const Potency p = fieller(ols(rx, ry), ols(tx, ty));
            COMPARE_DOUBLE(p.rp, k, 1e-9);
            candidates << QStringLiteral("%1..%2").arg(p.lower, 0, 'g', 8).arg(p.upper, 0, 'g', 8);
            // Hill's quantile is within 1e-3 of the exact one used here.
            matched = matched
                || (std::fabs(std::log(result.rp_ll / k) / std::log(p.lower / k) - 1) < 2e-3
                    && std::fabs(std::log(result.rp_ul / k) / std::log(p.upper / k) - 1) < 2e-3);
        }
    QVERIFY2(matched,
        qPrintable(QStringLiteral("%1 .. %2 not among %3")
                       .arg(result.rp_ll, 0, 'g', 8)
                       .arg(result.rp_ul, 0, 'g', 8)
                       .arg(candidates.join(' '))));
}

void tst_Similarity::varianceOfEstimators()
{
    const Standards ref = powerLaw(9, 3, 50.0, 0.8, 0.03, 21);
    const Standards test = powerLaw(9, 3, 80.0, 0.75, 0.05, 22);
    std::vector<double> rx, ry, tx, ty;
    logPoints(ref, 2, 9, rx, ry);
    logPoints(test, 3, 8, tx, ty);
    const Line r = ols(rx, ry), t = ols(tx, ty);

    Engine qa;
    double vr0 = 0, vr1 = 0, cr = 0, vt0 = 0, vt1 = 0, ct = 0;
    const QList<double> qrx(rx.begin(), rx.end()), qry(ry.begin(), ry.end()), qtx(tx.begin(), tx.end()),
        qty(ty.begin(), ty.end());
    QCOMPARE(qa.CalculateVarianceOfEstimators(
                 qrx, qry, r.a0, r.a1, qtx, qty, t.a0, t.a1, vr0, vr1, cr, vt0, vt1, ct),
        0);
    COMPARE_DOUBLE(vr0, r.varA0, 1e-9);
    COMPARE_DOUBLE(vr1, r.varA1, 1e-9);
    COMPARE_DOUBLE(cr, r.covariance, 1e-9);
    COMPARE_DOUBLE(vt0, t.varA0, 1e-9);
    COMPARE_DOUBLE(vt1, t.varA1, 1e-9);
    COMPARE_DOUBLE(ct, t.covariance, 1e-9);

    // The slope difference interval: +/- two standard errors built from the spread of y.
    double lower = 0, upper = 0;
    qa.FindConfIntervalSlopeDiff(qrx, qry, r.a1, qtx, qty, t.a1, lower, upper);
    COMPARE_DOUBLE((lower + upper) / 2, std::fabs(r.a1 - t.a1), 1e-9);
    QVERIFY(upper > lower);
}

void tst_Similarity::sameCurveTwice()
{
    Engine qa;
    store(qa, QStringLiteral("one"), powerLaw(8, 2, 10.0, 1.1, 0.04, 3));
    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("one"), QStringLiteral("one"), rp, result), 0);
    QVERIFY(result.suitable);
    QCOMPARE(rp, 1.0);
    QCOMPARE(result.parallelism, 1.0);
    QVERIFY(result.rp_ll < 1.0 && result.rp_ul > 1.0);
}

void tst_Similarity::windowLeavesBentGroupsOut()
{
    // The test bends away over its two highest groups; only windows without them are parallel.
    const double k = 4.0;
    const Standards ref = powerLaw(9, 3, 50.0, 0.8, 0.02, 9);
    Standards test = powerLaw(9, 3, 50.0, 0.8, 0.02, 9, k);
    for (qsizetype i = 21; i < 27; ++i)
        test.responses[i] *= i < 24 ? 0.8 : 0.5;
    Engine qa;
    store(qa, QStringLiteral("ref"), ref);
    store(qa, QStringLiteral("test"), test);
    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result), 0);
    COMPARE_DOUBLE(rp, k, 1e-6);

    // The same choice made directly on the middle segments: the top two groups go.
    std::vector<double> rx, ry, tx, ty;
    logPoints(ref, 2, 9, rx, ry);
    logPoints(test, 2, 9, tx, ty);
    QList<unsigned char> rreps(7, 3), treps(7, 3);
    QList<double> qrx(rx.begin(), rx.end()), qry(ry.begin(), ry.end()), qtx(tx.begin(), tx.end()),
        qty(ty.begin(), ty.end());
    QCOMPARE(qa.SelectLinearRange(4, rreps, qrx, qry, treps, qtx, qty), 0);
    QVERIFY(rreps.size() >= 4 && rreps.size() <= 5);
    QCOMPARE(treps.size(), rreps.size());
    QCOMPARE(qrx.size(), 3 * rreps.size());
    QCOMPARE(qty.size(), 3 * treps.size());
    QVERIFY(qtx.last() < std::log(ref.concs[21] / k) - 1e-9);
}

void tst_Similarity::notTestable_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("testType");
    QTest::addColumn<int>("variant");
    // 0: power law; 1: the test's middle groups at one concentration; 2: two points per line;
    // 3: a response of 0 in the test's middle groups.
    QTest::newRow("four groups") << 4 << int(SCCIALogistic4PL) << 0;
    QTest::newRow("fifteen groups") << 15 << int(SCCIALogistic4PL) << 0;
    QTest::newRow("different types") << 8 << int(SCCIALogistic5PL) << 0;
    QTest::newRow("no spread of concentration") << 9 << int(SCCIALogistic4PL) << 1;
    QTest::newRow("two points a line") << 5 << int(SCCIALogistic4PL) << 2;
    QTest::newRow("response without a logarithm") << 9 << int(SCCIALogistic4PL) << 3;
}

void tst_Similarity::notTestable()
{
    QFETCH(int, groups);
    QFETCH(int, testType);
    QFETCH(int, variant);
    Standards ref = powerLaw(groups, 3, 50.0, 0.8, 0.02, 31);
    Standards test = powerLaw(groups, 3, 50.0, 0.8, 0.02, 31, 2.0);
    if (variant == 1) {
        for (qsizetype i = 6; i < test.concs.size(); ++i)
            test.concs[i] = 10.0;
    } else if (variant == 3) {
        test.responses[16] = 0.0; // in a group every common window holds
    } else if (variant == 2) {
        // One point in each of groups 2 and 3, none in group 4.
        for (Standards* s : { &ref, &test }) {
            s->reps = { 3, 3, 1, 1, 0 };
            s->concs = s->concs.mid(0, 8);
            s->responses = s->responses.mid(0, 8);
            s->concs[7] = s->concs[6] * 2;
        }
    }
    Engine qa;
    store(qa, QStringLiteral("ref"), ref);
    store(qa, QStringLiteral("test"), test, testType);

    Sentinels s;
    QCOMPARE(
        qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), s.relativePotency, s.record),
        -1);
    // Not carried out: the presets, nothing else.
    QCOMPARE(s.record.suitable, false);
    QCOMPARE(s.record.parallelism, -1.0);
    QCOMPARE(s.relativePotency, -1.0);
    QCOMPARE(s.record.relativePotency, 7.0);
    QCOMPARE(s.record.rp_ll, 8.0);
    QCOMPARE(s.record.rp_ul, 9.0);
}

void tst_Similarity::unknownCurve()
{
    Engine qa;
    store(qa, QStringLiteral("ref"), powerLaw(8, 2, 10.0, 1.0, 0.0, 1));
    for (const auto& [refId, testId] : { std::pair { "ref", "missing" }, std::pair { "missing", "ref" } }) {
        Sentinels s;
        QCOMPARE(qa.assessCurvesSimilarity(
                     QString::fromLatin1(refId), QString::fromLatin1(testId), s.relativePotency, s.record),
            -2);
        QCOMPARE(s.relativePotency, 5.0);
        QCOMPARE(s.record.suitable, true);
        QCOMPARE(s.record.parallelism, 6.0);
        QCOMPARE(s.record.relativePotency, 7.0);
        QCOMPARE(s.record.rp_ll, 8.0);
        QCOMPARE(s.record.rp_ul, 9.0);
    }
}

QTEST_GUILESS_MAIN(tst_Similarity)
#include "tst_similarity.moc"
