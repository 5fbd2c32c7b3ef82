// Automatic fitting with outlier removal, rising and falling standards: the planted outlier is
// found, the LLOQ becomes acceptable, the kept curve is the fit of the remaining points, and no
// trial curve stays in the store.

#include "FuzzyCompare.h"
#include "SearchProbe.h"
#include "StandardSets.h"

#include <QTest>

Q_DECLARE_METATYPE(StandardSet)

namespace {

constexpr double kFloatEpsilon = 1.1920928955078125e-7;

// The second-lowest standard: the curve must quantify down to it.
double targetOf(const StandardSet& set)
{
    return set.concs[set.firstOf(int(set.reps.size()) - 2)];
}

bool reachesTarget(double lloq, double target)
{
    return lloq >= 0 && (lloq <= target || std::fabs(lloq - target) < kFloatEpsilon);
}

} // namespace

class tst_AutoFit : public QObject
{
    Q_OBJECT
private slots:
    void plantedOutlier_data();
    void plantedOutlier();
    void cleanSetReturnsAtOnce_data();
    void cleanSetReturnsAtOnce();
    void repeatedSearchesKeepOnlyTheirCurves();
    void staleTemporaryCurvesAreDestroyed();
    void singleGroup();
    void topStandardUnreadable();
    void fallingNearItsBoundLosesOnlyItsOutlier();
};

void tst_AutoFit::plantedOutlier_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::addColumn<int>("outlier");
    QTest::addColumn<bool>("rising");
    // A replicate of the lowest standard pushed so that its group's CV passes the limit.
    QTest::newRow("rising, middle replicate") << planted(eightByThree(true, 1), 19, 1.6) << 19 << true;
    QTest::newRow("rising, last replicate") << planted(eightByThree(true, 2), 20, 1.6) << 20 << true;
    QTest::newRow("rising, first replicate") << planted(eightByThree(true, 4), 18, 1.6) << 18 << true;
    QTest::newRow("falling, middle replicate") << planted(fallingEightByThree(1), 19, 0.9) << 19 << false;
    QTest::newRow("falling, first replicate") << planted(fallingEightByThree(2), 18, 0.9) << 18 << false;
}

void tst_AutoFit::plantedOutlier()
{
    QFETCH(StandardSet, set);
    QFETCH(int, outlier);
    QFETCH(bool, rising);

    SearchProbe qa;
    QVERIFY(qa.start());
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers { 77 };
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("7"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    QCOMPARE(outliers, QList<int> { outlier });
    QVERIFY2(reachesTarget(lloq, targetOf(set)), qPrintable(QString::number(lloq)));
    const QList<SCTypes> table = rising ? QList<SCTypes> { SCUni4PL, SCUni5PL }
                                        : QList<SCTypes> { SCCIALogistic4PL, SCCIALogistic5PL };
    QVERIFY(table.contains(type));
    QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("7") });

    // The kept curve is the fit of the chosen type to the points that remain.
    const StandardSet kept = without(set, outliers);
    const SearchProbe::FitValues refit
        = qa.fitAs(QStringLiteral("refit"), kept.resps, kept.concs, kept.reps, type);
    QCOMPARE(refit.code, 0);
    COMPARE_DOUBLE(lloq, refit.LLOQ, 1e-9);
    COMPARE_DOUBLE(rSquared, refit.rSquared, 1e-9);
    COMPARE_DOUBLE(lod, refit.LOD, 1e-9);
    QCOMPARE(points.size(), refit.points.size());
    QList<double> xs, fromKept, fromRefit;
    for (const QPointF& p : std::as_const(refit.points))
        xs.append(p.x());
    QCOMPARE(qa.evaluateFittedModel(QStringLiteral("7"), xs, fromKept), 0);
    QCOMPARE(qa.evaluateFittedModel(QStringLiteral("refit"), xs, fromRefit), 0);
    COMPARE_DOUBLE_VECTORS(fromKept, fromRefit, 1e-9);
}

void tst_AutoFit::cleanSetReturnsAtOnce_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::newRow("rising") << eightByThree(true, 1);
    QTest::newRow("falling") << fallingEightByThree(1);
}

void tst_AutoFit::cleanSetReturnsAtOnce()
{
    QFETCH(StandardSet, set);
    SearchProbe qa;
    QVERIFY(qa.start());
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers { 77, 78 };
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("c"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    // Nothing removed: the caller's list is left as it was.
    QCOMPARE(outliers, (QList<int> { 77, 78 }));
    QVERIFY(reachesTarget(lloq, targetOf(set)));
    QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("c") });

    const SearchProbe::FitValues refit
        = qa.fitAs(QStringLiteral("refit"), set.resps, set.concs, set.reps, type);
    COMPARE_DOUBLE(lloq, refit.LLOQ, 1e-9);
    COMPARE_DOUBLE(rSquared, refit.rSquared, 1e-9);
}

void tst_AutoFit::repeatedSearchesKeepOnlyTheirCurves()
{
    SearchProbe qa;
    QVERIFY(qa.start());
    const StandardSet rising = planted(eightByThree(true, 1), 19, 1.6);
    const StandardSet falling = planted(fallingEightByThree(1), 19, 0.9);
    SCTypes type = SCLinear;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    for (int round = 0; round < 3; ++round) {
        for (const StandardSet* set : { &rising, &falling }) {
            QList<int> outliers;
            QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("same"), set->resps, set->concs, set->reps, 50,
                         type, points, outliers, rSquared, lloq, slope, lod),
                0);
            QCOMPARE(outliers, QList<int> { 19 });
            QList<int> found;
            const SCTypes fixed = set == &rising ? SCUni4PL : SCCIALogistic4PL;
            QCOMPARE(qa.identifyCurveOutliers(set->resps, set->concs, set->reps, fixed, found), 0);
            QCOMPARE(qa.bestCurveFit(QStringLiteral("best"), set->resps, set->concs, set->reps, 50, type,
                         points, rSquared, lloq, slope, lod),
                0);
            QCOMPARE(qa.idsBesidesCheck(), (QStringList { QStringLiteral("best"), QStringLiteral("same") }));
        }
    }
}

void tst_AutoFit::staleTemporaryCurvesAreDestroyed()
{
    // Curves left under the temporary prefix by an interrupted search go with the next one, both on
    // the early return of an acceptable first fit and at the end of a full search.
    for (const StandardSet& set : { eightByThree(true, 1), planted(eightByThree(true, 1), 19, 1.6) }) {
        SearchProbe qa;
        QVERIFY(qa.start());
        const QString stale = QStringLiteral("sautoInternalTemp$@!-stale");
        QCOMPARE(qa.fitAs(stale, set.resps, set.concs, set.reps, SCUni4PL).code, 0);
        QVERIFY(qa.curve(stale));
        SCTypes type = SCLinear;
        QList<QPointF> points;
        QList<int> outliers;
        double rSquared = 0, lloq = 0, slope = 0, lod = 0;
        QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("s"), set.resps, set.concs, set.reps, 50, type,
                     points, outliers, rSquared, lloq, slope, lod),
            0);
        QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("s") });
    }
}

void tst_AutoFit::singleGroup()
{
    // No second-lowest group: nothing is acceptable and nothing may be removed.
    const StandardSet set = logisticSet({ 100 }, { 4 }, true, 3, 0.05);
    SearchProbe qa;
    QVERIFY(qa.start());
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers { 5 };
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    const int code = qa.autoFitStandardCurve(QStringLiteral("one"), set.resps, set.concs, set.reps, 50, type,
        points, outliers, rSquared, lloq, slope, lod);
    QVERIFY(outliers.isEmpty());
    const QStringList ids = qa.idsBesidesCheck();
    QCOMPARE(ids, code == 0 ? QStringList { QStringLiteral("one") } : QStringList {});
}

void tst_AutoFit::topStandardUnreadable()
{
    // No type reads the scattered top standard back, so no fit of all points has an LLOQ: the
    // search starts from a plain fit of the first type and still keeps one curve.
    StandardSet set = eightByThree(true, 1);
    set.resps[0] *= 0.5;
    set.resps[2] *= 1.6;
    SearchProbe qa;
    QVERIFY(qa.start());
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers { 77 };
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("u"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    QCOMPARE(qa.idsBesidesCheck(), QStringList { QStringLiteral("u") });
    // Still no LLOQ after the global stage, whose fit (with its removal of the farthest top
    // replicate) is kept; the local removals that found nothing either are not returned.
    QCOMPARE(lloq, -1.0);
    QCOMPARE(type, SCUni4PL);
    QCOMPARE(outliers, QList<int> { 2 });
    const StandardSet kept = without(set, outliers);
    const SearchProbe::FitValues refit
        = qa.fitAs(QStringLiteral("refit"), kept.resps, kept.concs, kept.reps, type);
    COMPARE_DOUBLE(lloq, refit.LLOQ, 1e-9);
    COMPARE_DOUBLE(rSquared, refit.rSquared, 1e-9);
}

void tst_AutoFit::fallingNearItsBoundLosesOnlyItsOutlier()
{
    // A replicate of the second level planted low on a falling set whose bottom (0.3) lies near the
    // bound of the fitted bottom: the search removes only the planted point and keeps a curve of a
    // competitive type.
    const StandardSet set = planted(fallingToLowBottom(), 4, 0.6);
    SearchProbe qa;
    QVERIFY(qa.start());
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("7"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    QCOMPARE(outliers, QList<int> { 4 });
    QVERIFY(type == SCCIALogistic4PL || type == SCCIALogistic5PL);
}

QTEST_GUILESS_MAIN(tst_AutoFit)
#include "tst_autofit.moc"
