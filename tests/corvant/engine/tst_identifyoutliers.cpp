// Outlier identification for a fixed curve type, rising and falling standards: the indices of the
// points to exclude, none when the first fit is acceptable, and no curve kept.

#include "FuzzyCompare.h"
#include "SearchProbe.h"
#include "StandardSets.h"

#include <QTest>

Q_DECLARE_METATYPE(StandardSet)

namespace {

// Four groups (2, 3, 4 and 3 points): the third has two close points far off the curve and two
// identical points (7 and 8) on it; the search drops the two identical ones.
StandardSet withTwinPoints(bool rising)
{
    StandardSet set
        = logisticSet({ 1000, 100, 10, 0 }, { 2, 3, 4, 3 }, rising, 1, 0.005, 1.0, rising ? 200.0 : 20.0);
    set.resps[5] *= rising ? 2.0 : 0.5;
    set.resps[6] = set.resps[5] * 1.01;
    set.resps[8] = set.resps[7];
    return set;
}

const QString kPrefix = QStringLiteral("identifyCurveOutliers$autoInternalTemp$@!");
const QString kPrefixCIA = QStringLiteral("identifyCurveOutliersCIA$autoInternalTemp$@!");

bool anyTemporary(const QStringList& ids)
{
    for (const QString& id : ids)
        if (id.startsWith(kPrefix) || id.startsWith(kPrefixCIA))
            return true;
    return false;
}

} // namespace

class tst_IdentifyOutliers : public QObject
{
    Q_OBJECT
private slots:
    void outliers_data();
    void outliers();
    void twinPointsKeepTheirIndices();
    void failedSearchProposesNothing();
    void fallingNearItsBoundLosesOnlyItsOutlier();
};

void tst_IdentifyOutliers::outliers_data()
{
    QTest::addColumn<StandardSet>("set");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("passed");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> given { 41, 42 };
    QTest::newRow("rising, planted") << planted(eightByThree(true, 1), 19, 1.6) << int(SCUni4PL) << given
                                     << QList<int> { 19 };
    QTest::newRow("rising, planted first")
        << planted(eightByThree(true, 4), 18, 1.6) << int(SCUni4PL) << given << QList<int> { 18 };
    QTest::newRow("falling, planted")
        << planted(fallingEightByThree(1), 19, 0.9) << int(SCCIALogistic4PL) << given << QList<int> { 19 };
    QTest::newRow("falling, planted last")
        << planted(fallingEightByThree(4), 20, 0.9) << int(SCCIALogistic4PL) << given << QList<int> { 20 };
    // An acceptable first fit leaves the caller's list as it was.
    QTest::newRow("rising, clean") << eightByThree(true, 1) << int(SCUni4PL) << given << given;
    QTest::newRow("falling, clean") << fallingEightByThree(1) << int(SCCIALogistic4PL) << given << given;
}

void tst_IdentifyOutliers::outliers()
{
    QFETCH(StandardSet, set);
    QFETCH(int, type);
    QFETCH(QList<int>, passed);
    QFETCH(QList<int>, expected);

    SearchProbe qa;
    QVERIFY(qa.start());
    QList<int> outliers = passed;
    QCOMPARE(qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCTypes(type), outliers), 0);
    QCOMPARE(outliers, expected);
    // No curve is kept; only the competitive check's own curve is there.
    QCOMPARE(qa.ids(), QStringList { QStringLiteral("checkCompetitativeAssay_18") });

    if (expected != passed) {
        // Without the proposed points the curve of that type reaches the second-lowest standard.
        const StandardSet kept = without(set, outliers);
        const SearchProbe::FitValues refit
            = qa.fitAs(QStringLiteral("refit"), kept.resps, kept.concs, kept.reps, SCTypes(type));
        const double target = set.concs[set.firstOf(int(set.reps.size()) - 2)];
        QVERIFY2(refit.LLOQ >= 0 && refit.LLOQ <= target, qPrintable(QString::number(refit.LLOQ)));
    }
}

void tst_IdentifyOutliers::twinPointsKeepTheirIndices()
{
    // Two points with the same concentration and response removed one after the other must be
    // reported as two different points. The bookkeeping is the same for falling standards.
    const StandardSet set = withTwinPoints(true);
    SearchProbe qa;
    QVERIFY(qa.start());
    QList<int> outliers;
    QCOMPARE(qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCUni4PL, outliers), 0);
    std::sort(outliers.begin(), outliers.end());
    QCOMPARE(outliers, (QList<int> { 7, 8 }));

    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> removed;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(qa.autoFitStandardCurve(QStringLiteral("twins"), set.resps, set.concs, set.reps, 50, type,
                 points, removed, rSquared, lloq, slope, lod),
        0);
    std::sort(removed.begin(), removed.end());
    QCOMPARE(removed, (QList<int> { 7, 8 }));
}

void tst_IdentifyOutliers::failedSearchProposesNothing()
{
    // A type the fit refuses fails the first fit: its code, no outliers, no trial curve.
    const StandardSet set = planted(eightByThree(true, 1), 19, 1.6);
    SearchProbe qa;
    QVERIFY(qa.start());
    QList<int> outliers { 3, 4 };
    QCOMPARE(qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCTypes(7), outliers), -2);
    QVERIFY(outliers.isEmpty());
    QVERIFY(!anyTemporary(qa.ids()));

    // A competitive type on rising standards is refused by the non-competitive fit.
    outliers = { 3 };
    QCOMPARE(qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCCIALogistic4PL, outliers), -2);
    QVERIFY(outliers.isEmpty());

    // The competitive twin refuses a non-competitive type the same way.
    const StandardSet falling = planted(fallingEightByThree(1), 19, 0.9);
    outliers = { 3 };
    QCOMPARE(qa.identifyCurveOutliers(falling.resps, falling.concs, falling.reps, SCUni4PL, outliers), -2);
    QVERIFY(outliers.isEmpty());
    QVERIFY(!anyTemporary(qa.ids()));
}

void tst_IdentifyOutliers::fallingNearItsBoundLosesOnlyItsOutlier()
{
    // A replicate of the second level planted low on a falling set whose bottom (0.3) lies near the
    // bound of the fitted bottom: only the planted point goes, no sound replicate of the top level.
    for (uint32_t seed : { 17u, 18u, 19u }) {
        const StandardSet set = planted(fallingToLowBottom(seed), 4, 0.6);
        SearchProbe qa;
        QVERIFY(qa.start());
        QList<int> outliers;
        QCOMPARE(qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCCIALogistic4PL, outliers), 0);
        QCOMPARE(outliers, QList<int> { 4 });
    }
}

QTEST_GUILESS_MAIN(tst_IdentifyOutliers)
#include "tst_identifyoutliers.moc"
