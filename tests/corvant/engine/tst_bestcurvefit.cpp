// Best-model selection, rising and falling: the candidate with the lowest LLOQ, then the one whose
// standards above the LLOQ read back closer to their expected values, then the higher R-squared.
// The expected choice is worked out here from separate fits of every candidate type.

#include "FuzzyCompare.h"
#include "SearchProbe.h"
#include "StandardSets.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(StandardSet)

namespace {

struct Expected
{
    int index = -1;
    QString rule; // what decided: "lloq", "accuracy", "rsquared" or "none"
    int first = -1; // the lowest LLOQ first in table order
    int partner = -1; // the first other candidate with that LLOQ
};

// Sum of |recovery - 100| + CV over the groups whose concentration lies above the LLOQ.
double accuracy(const SearchProbe::FitValues& f, const QList<double>& ascendingLevels, double lloq)
{
    double sum = 0.0;
    for (int g = 0; g < ascendingLevels.size(); ++g)
        if (ascendingLevels[g] > lloq)
            sum += std::fabs(f.recovery.value(g, std::nan("")) - 100.0) + f.cv.value(g, std::nan(""));
    return sum;
}

Expected expectedChoice(const QList<SearchProbe::FitValues>& fits, const QList<double>& ascendingLevels)
{
    Expected e;
    double min = 1e10;
    for (int k = 0; k < fits.size(); ++k) {
        if (fits[k].LLOQ >= 0 && fits[k].LLOQ < min) {
            min = fits[k].LLOQ;
            e.index = k;
        }
    }
    if (e.index < 0) {
        e.rule = QStringLiteral("none");
        return e;
    }
    int partner = -1;
    for (int k = 0; k < fits.size() && partner < 0; ++k)
        if (k != e.index && fits[k].LLOQ == min)
            partner = k;
    e.first = e.index;
    e.partner = partner;
    if (partner < 0) {
        e.rule = QStringLiteral("lloq");
        return e;
    }
    const double best = accuracy(fits[e.index], ascendingLevels, min);
    const double other = accuracy(fits[partner], ascendingLevels, min);
    if (best != other) {
        e.rule = QStringLiteral("accuracy");
        if (best > other)
            e.index = partner;
        return e;
    }
    e.rule = QStringLiteral("rsquared");
    if (fits[partner].rSquared > fits[e.index].rSquared)
        e.index = partner;
    return e;
}

// The walk that moves down by the counts in input order (highest group first) while the lists run
// in ascending order: it scores other groups than those above the LLOQ when the counts differ.
int inputOrderWalkChoice(
    const QList<SearchProbe::FitValues>& fits, const StandardSet& set, int best, int partner)
{
    QList<double> sorted = set.concs;
    std::sort(sorted.begin(), sorted.end());
    const double min = fits[best].LLOQ;
    double sumBest = 0, sumPartner = 0;
    qsizetype p = sorted.size() - 1;
    for (qsizetype k = fits[best].cv.size() - 1; k >= 0 && p >= 0; --k) {
        if (sorted[p] == min)
            break;
        sumBest += std::fabs(fits[best].recovery[k] - 100.0) + fits[best].cv[k];
        sumPartner += std::fabs(fits[partner].recovery[k] - 100.0) + fits[partner].cv[k];
        p -= k < set.reps.size() ? set.reps[k] : 1;
    }
    if (sumBest != sumPartner)
        return sumBest > sumPartner ? partner : best;
    return fits[partner].rSquared > fits[best].rSquared ? partner : best;
}

QList<double> ascendingLevelsOf(const StandardSet& set)
{
    QList<double> levels;
    for (int g = int(set.reps.size()) - 1; g >= 0; --g)
        levels.append(set.concs[set.firstOf(g)]);
    return levels;
}

// Every type of the table fitted alone to the whole set; the store is emptied again.
QList<SearchProbe::FitValues> fitEach(SearchProbe& qa, const StandardSet& set, const QList<SCTypes>& table)
{
    QList<SearchProbe::FitValues> fits;
    for (SCTypes type : table)
        fits.append(qa.fitAs(QStringLiteral("candidate"), set.resps, set.concs, set.reps, type));
    qa.cleanUp();
    return fits;
}

// The top standard scattered so widely that no type reads it back: no LLOQ anywhere.
StandardSet scatteredTop(StandardSet set)
{
    set.resps[0] *= 0.5;
    set.resps[2] *= 1.6;
    return set;
}

QSet<QString> g_rulesSeen;

} // namespace

class tst_BestCurveFit : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void everyRuleDecidedOnce();
    void noWinner_data();
    void noWinner();
    void noWinnerIgnoresCurveUnderEmptyId();
    void optimisingFit_data();
    void optimisingFit();
};

void tst_BestCurveFit::choice_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<bool>("countOrderMatters");
    for (uint32_t seed : { 1u, 2u, 3u })
        QTest::addRow("rising 8x3, seed %u", seed) << eightByThree(true, seed) << true << false;
    for (uint32_t seed : { 1u, 2u, 3u })
        QTest::addRow("rising, unequal groups, seed %u", seed)
            << logisticSet(risingLevels(), { 2, 3, 4, 3, 2, 4, 3, 3 }, true, seed) << true << false;
    QTest::newRow("rising, blank of six")
        << logisticSet(risingLevels(), { 2, 2, 2, 2, 2, 2, 2, 6 }, true, 2) << true << false;
    QTest::newRow("falling, blank of six") << logisticSet(fallingLevels(), { 2, 2, 2, 2, 2, 2, 2, 6 }, false,
        3, 0.005, 1.0, 20.0) << false << false;
    // Groups of unequal size where walking by the counts in input order scores the wrong groups.
    QTest::newRow("falling, six at the top") << logisticSet(fallingLevels(), { 6, 2, 2, 2, 2, 2, 2, 2 },
        false, 3, 0.005, 1.0, 20.0) << false << true;
    // An asymmetric curve: the robust five-parameter fit reaches a lower standard, the LLOQ alone
    // decides.
    QTest::newRow("rising, asymmetric")
        << logisticSet(risingLevels(), { 3, 3, 3, 3, 3, 3, 3, 3 }, true, 3, 0.01, 0.3) << true << false;
    // The second standard spoilt: every type stops at the top standard, no group lies above it.
    for (uint32_t seed : { 1u, 2u })
        QTest::addRow("rising, LLOQ at the top, seed %u", seed)
            << planted(eightByThree(true, seed), 3, 1.5) << true << false;
    for (uint32_t seed : { 1u, 2u })
        QTest::addRow("falling 8x3, seed %u", seed) << fallingEightByThree(seed) << false << false;
}

void tst_BestCurveFit::choice()
{
    QFETCH(StandardSet, set);
    QFETCH(bool, rising);
    QFETCH(bool, countOrderMatters);
    const QList<SCTypes> table = rising ? QList<SCTypes> { SCUni4PL, SCUni5PL, SCRobust4PL, SCRobust5PL }
                                        : QList<SCTypes> { SCCIALogistic4PL, SCCIALogistic5PL,
                                              SCCIARobustLogistic4PL, SCCIARobustLogistic5PL };

    SearchProbe qa;
    QVERIFY(qa.start());
    const QList<SearchProbe::FitValues> fits = fitEach(qa, set, table);
    const Expected expected = expectedChoice(fits, ascendingLevelsOf(set));
    QVERIFY(expected.index >= 0);
    g_rulesSeen.insert(expected.rule);
    if (countOrderMatters) {
        // The row must tell the two walks apart, or it would not show which one is used.
        QCOMPARE(expected.rule, QStringLiteral("accuracy"));
        QVERIFY(inputOrderWalkChoice(fits, set, expected.first, expected.partner) != expected.index);
    }

    SCTypes type = SCLinear;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.bestCurveFit(QStringLiteral("17"), set.resps, set.concs, set.reps, 50, type, points, rSquared,
                 lloq, slope, lod),
        0);
    QVERIFY2(type == table[expected.index],
        qPrintable(expected.rule + QStringLiteral(": chose ") + QString::number(type)));
    const SearchProbe::FitValues& chosen = fits[expected.index];
    COMPARE_DOUBLE(lloq, chosen.LLOQ, 1e-12);
    COMPARE_DOUBLE(rSquared, chosen.rSquared, 1e-12);
    COMPARE_DOUBLE(slope, chosen.slope, 1e-12);
    COMPARE_DOUBLE(lod, chosen.LOD, 1e-12);
    QCOMPARE(points, chosen.points);
    // Only the chosen curve stays, under the caller's id.
    QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("17") });
}

void tst_BestCurveFit::everyRuleDecidedOnce()
{
    // The rows above are built so that each rule of the choice decides at least once.
    QVERIFY2(g_rulesSeen.contains(QStringLiteral("lloq")), "no row where the LLOQ alone decides");
    QVERIFY2(g_rulesSeen.contains(QStringLiteral("accuracy")), "no row where the accuracy decides");
    QVERIFY2(g_rulesSeen.contains(QStringLiteral("rsquared")), "no row where R-squared decides");
}

void tst_BestCurveFit::noWinner_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::addColumn<bool>("rising");
    QTest::newRow("rising") << scatteredTop(eightByThree(true, 1)) << true;
    QTest::newRow("falling") << scatteredTop(fallingEightByThree(1)) << false;
}

void tst_BestCurveFit::noWinner()
{
    QFETCH(StandardSet, set);
    QFETCH(bool, rising);
    SearchProbe qa;
    QVERIFY(qa.start());
    // The caller's earlier curve under the id stays when nothing is chosen.
    QCOMPARE(
        qa.fitAs(QStringLiteral("9"), set.resps, set.concs, set.reps, rising ? SCUni4PL : SCCIALogistic4PL)
            .code,
        0);
    CurveFit* earlier = qa.curve(QStringLiteral("9"));

    SCTypes type = SCLinear;
    QList<QPointF> points { QPointF(1, 2) };
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.bestCurveFit(QStringLiteral("9"), set.resps, set.concs, set.reps, 50, type, points, rSquared,
                 lloq, slope, lod),
        -1);
    QCOMPARE(rSquared, -1.0);
    QCOMPARE(lloq, -1.0);
    QCOMPARE(slope, -1.0);
    QCOMPARE(lod, -1.0);
    QCOMPARE(type, SCLinear);
    QCOMPARE(points, QList<QPointF> { QPointF(1, 2) });
    QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("9") });
    QCOMPARE(qa.curve(QStringLiteral("9")), earlier);
}

void tst_BestCurveFit::noWinnerIgnoresCurveUnderEmptyId()
{
    // A curve under the empty id must not be taken for the missing winner: it would then live
    // under two ids and be destroyed twice.
    const StandardSet set = scatteredTop(fallingEightByThree(1));
    SearchProbe qa;
    QVERIFY(qa.start());
    const StandardSet clean = fallingEightByThree(1);
    QCOMPARE(qa.fitAs(QString(), clean.resps, clean.concs, clean.reps, SCCIALogistic4PL).code, 0);
    CurveFit* underEmptyId = qa.curve(QString());
    QVERIFY(underEmptyId);

    SCTypes type = SCLinear;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.bestCurveFitCIA(QStringLiteral("z"), set.resps, set.concs, set.reps, 50, type, points,
                 rSquared, lloq, slope, lod),
        -1);
    QVERIFY(!qa.curves().contains(QStringLiteral("z")));
    QCOMPARE(qa.curve(QString()), underEmptyId);
    QCOMPARE(qa.ids(), QStringList { QString() });
}

void tst_BestCurveFit::optimisingFit_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::addColumn<bool>("rising");
    QTest::newRow("rising") << eightByThree(true, 3) << true;
    QTest::newRow("rising, no LLOQ") << scatteredTop(eightByThree(true, 1)) << true;
    QTest::newRow("falling") << fallingEightByThree(2) << false;
    QTest::newRow("falling, no LLOQ") << scatteredTop(fallingEightByThree(1)) << false;
}

void tst_BestCurveFit::optimisingFit()
{
    // The optimising fit of the automatic search: the same choice over its two types, the chosen
    // curve left under its candidate id and the other one destroyed.
    QFETCH(StandardSet, set);
    QFETCH(bool, rising);
    const QList<SCTypes> table = rising ? QList<SCTypes> { SCUni4PL, SCUni5PL }
                                        : QList<SCTypes> { SCCIALogistic4PL, SCCIALogistic5PL };
    SearchProbe qa;
    QVERIFY(qa.start());
    const QList<SearchProbe::FitValues> fits = fitEach(qa, set, table);
    const Expected expected = expectedChoice(fits, ascendingLevelsOf(set));

    QString fittedId = QStringLiteral("unchanged");
    SCTypes type = SCLinear;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    const int code = rising ? qa.optFitWLS(QStringLiteral("o"), set.resps, set.concs, set.reps, 50, fittedId,
                         type, points, rSquared, lloq, slope, lod)
                            : qa.optFitWLSCIA(QStringLiteral("o"), set.resps, set.concs, set.reps, 50,
                                fittedId, type, points, rSquared, lloq, slope, lod);
    QCOMPARE(code, fits.last().code);
    if (expected.index < 0) {
        QCOMPARE(fittedId, QStringLiteral("unchanged"));
        QCOMPARE(type, SCLinear);
        QCOMPARE(lloq, -1.0);
        QCOMPARE(rSquared, -1.0);
        QVERIFY(qa.ids().isEmpty());
        return;
    }
    const QString candidateId = QStringLiteral("o_") + QString::number(expected.index)
        + QStringLiteral("_type_") + QString::number(table[expected.index]);
    QCOMPARE(fittedId, candidateId);
    QCOMPARE(type, table[expected.index]);
    COMPARE_DOUBLE(lloq, fits[expected.index].LLOQ, 1e-12);
    QCOMPARE(qa.ids(), QStringList { candidateId });
}

QTEST_GUILESS_MAIN(tst_BestCurveFit)
#include "tst_bestcurvefit.moc"
