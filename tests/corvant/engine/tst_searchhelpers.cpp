// The bookkeeping under the outlier searches: acceptance and target LLOQ, index conversions,
// residual weighting and the choice of the replicate to drop next to the LLOQ.

#include "FuzzyCompare.h"
#include "SearchProbe.h"

#include <QTest>

#include <cmath>
#include <limits>

using Doubles = QList<double>;
using Counts = QList<unsigned char>;
using Ints = QList<int>;

class tst_SearchHelpers : public QObject
{
    Q_OBJECT
private slots:
    void acceptance_data();
    void acceptance();
    void targetLLOQ_data();
    void targetLLOQ();
    void indexConversions();
    void pointIndexMap();
    void reverse();
    void weighting();
    void prune_data();
    void prune();
    void pruneRefusalLeavesOutputs();
    void nextOutlier_data();
    void nextOutlier();
};

void tst_SearchHelpers::acceptance_data()
{
    QTest::addColumn<double>("lloq");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("accepted");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no LLOQ") << -1.0 << 10.0 << false;
    QTest::newRow("below") << 2.0 << 10.0 << true;
    QTest::newRow("equal") << 10.0 << 10.0 << true;
    QTest::newRow("just above, within epsilon") << 10.0 + 1e-8 << 10.0 << true;
    QTest::newRow("above") << 10.0 + 1e-5 << 10.0 << false;
    QTest::newRow("both zero") << 0.0 << 0.0 << true;
    QTest::newRow("NaN") << nan << 10.0 << false;
    QTest::newRow("target of a set without second group") << 0.0 << -1.0 << false;
}

void tst_SearchHelpers::acceptance()
{
    QFETCH(double, lloq);
    QFETCH(double, target);
    QFETCH(bool, accepted);
    SearchProbe qa;
    QCOMPARE(qa.CheckCurLLOQForAcceptance(lloq, target), accepted);
}

void tst_SearchHelpers::targetLLOQ_data()
{
    QTest::addColumn<Doubles>("concs");
    QTest::addColumn<Counts>("reps");
    QTest::addColumn<double>("target");
    QTest::newRow("3,3,3: middle group")
        << Doubles { 100, 100, 100, 10, 10, 10, 1, 1, 1 } << Counts { 3, 3, 3 } << 10.0;
    QTest::newRow("2,3,4: second-lowest group")
        << Doubles { 100, 100, 10, 10, 10, 1, 1, 1, 1 } << Counts { 2, 3, 4 } << 10.0;
    QTest::newRow("blank last") << Doubles { 50, 50, 5, 5, 0, 0 } << Counts { 2, 2, 2 } << 5.0;
    // Without a second-lowest group nothing may be read past the lists and nothing is acceptable.
    QTest::newRow("one group") << Doubles { 7, 8 } << Counts { 2 } << -1.0;
    QTest::newRow("one point") << Doubles { 7 } << Counts { 1 } << -1.0;
    QTest::newRow("empty") << Doubles {} << Counts {} << -1.0;
    QTest::newRow("counts beyond the points") << Doubles { 5, 5 } << Counts { 2, 3 } << -1.0;
}

void tst_SearchHelpers::targetLLOQ()
{
    QFETCH(Doubles, concs);
    QFETCH(Counts, reps);
    QFETCH(double, target);
    SearchProbe qa;
    double written = 12345.0;
    QCOMPARE(qa.FindAcceptableLLOQ(concs, reps, int(reps.size()), written), 0);
    QCOMPARE(written, target);
    if (target < 0) {
        for (double lloq : { 0.0, 1.0, 1e9 })
            QVERIFY(!qa.CheckCurLLOQForAcceptance(lloq, written));
    }
}

void tst_SearchHelpers::indexConversions()
{
    SearchProbe qa;
    const Counts reps { 3, 2 };
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 5, 0), 0);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 5, 2), 0);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 5, 3), 1);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 5, 5), -1);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 5, -1), -1);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 4, 4), -1);
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(reps, 9, 6), -1); // beyond the last group
    QCOMPARE(qa.FindRepsIndexFromLinearIndex(Counts {}, 5, 0), -1);

    QCOMPARE(qa.FindLinearIndexFromRepIndex(reps, 5, 0), 0);
    QCOMPARE(qa.FindLinearIndexFromRepIndex(reps, 5, 1), 3);
    QCOMPARE(qa.FindLinearIndexFromRepIndex(reps, 5, 2), -1);
    QCOMPARE(qa.FindLinearIndexFromRepIndex(reps, 5, -1), -1);
    QCOMPARE(qa.FindLinearIndexFromRepIndex(reps, 3, 1), -1);

    const Doubles values { -0.5, 2.0, 3.0, 2.0 };
    QCOMPARE(qa.FindLinearIndexFromConc(values, -0.5), -1);
    QCOMPARE(qa.FindLinearIndexFromConc(values, 2.0 + 1e-8), 1);
    QCOMPARE(qa.FindLinearIndexFromConc(values, 2.5), -1);
    QCOMPARE(qa.FindLinearIndexFromConc(Doubles {}, 1.0), -1);
}

void tst_SearchHelpers::pointIndexMap()
{
    SearchProbe qa;
    // Points 1 and 3 are the same pair: both positions map to the later input index.
    const Doubles concs { 10, 5, 1, 5 };
    const Doubles resps { 100, 50, 10, 50 };
    SearchProbe::PointIndexMap map;
    for (int i = 0; i < concs.size(); ++i)
        map.insert(std::make_pair(concs[i], resps[i]), i);

    QCOMPARE(qa.GetOutlierIndex(resps, concs, 1, map), 3);
    QCOMPARE(qa.GetOutlierIndex(resps, concs, 3, map), 3);
    QCOMPARE(qa.GetOutlierIndex(resps, concs, 2, map), 2);

    Ints outliers { 7 };
    QCOMPARE(qa.UpdateOutlierIndex(resps, concs, 1, map, outliers), 3);
    QCOMPARE(outliers, (Ints { 7, 3 }));

    // A working list whose point is not in the map: -1 and nothing appended.
    const Doubles otherResps { 11, 12 };
    const Doubles otherConcs { 0.5, 0.25 };
    QCOMPARE(qa.GetOutlierIndex(otherResps, otherConcs, 1, map), -1);
    QCOMPARE(qa.UpdateOutlierIndex(otherResps, otherConcs, 1, map, outliers), -1);
    QCOMPARE(outliers, (Ints { 7, 3 }));
    // Positions outside the lists are refused instead of read.
    QCOMPARE(qa.GetOutlierIndex(resps, concs, 4, map), -1);
    QCOMPARE(qa.GetOutlierIndex(resps, concs, -1, map), -1);

    Ints visited;
    QVERIFY(!qa.IsOutlierVisited(resps, concs, 2, visited, map));
    visited = { 3 };
    QVERIFY(qa.IsOutlierVisited(resps, concs, 1, visited, map));
    QVERIFY(!qa.IsOutlierVisited(resps, concs, 0, visited, map));
    visited = { -1 };
    QVERIFY(qa.IsOutlierVisited(otherResps, otherConcs, 0, visited, map));
}

void tst_SearchHelpers::reverse()
{
    SearchProbe qa;
    Doubles outCs, outResps;
    Counts outReps;
    Ints indexMap;
    qa.ReverseXConsYRespsReps({ 1, 2, 3 }, { 10, 20, 30 }, { 2, 1 }, outCs, outResps, outReps, indexMap);
    QCOMPARE(outCs, (Doubles { 3, 2, 1 }));
    QCOMPARE(outResps, (Doubles { 30, 20, 10 }));
    QCOMPARE(outReps, (Counts { 1, 2 }));
    QCOMPARE(indexMap, (Ints { 2, 1, 0 }));

    // Old elements stay behind the reversed ones; the index map keeps them in front.
    qa.ReverseXConsYRespsReps({ 7, 8 }, { 70, 80 }, { 2 }, outCs, outResps, outReps, indexMap);
    QCOMPARE(outCs, (Doubles { 8, 7, 3, 2, 1 }));
    QCOMPARE(outResps, (Doubles { 80, 70, 30, 20, 10 }));
    QCOMPARE(outReps, (Counts { 2, 1, 2 }));
    QCOMPARE(indexMap, (Ints { 2, 1, 0, 1, 0 }));
}

void tst_SearchHelpers::weighting()
{
    SearchProbe qa;
    Doubles values { 1, 1, 1 };
    qa.ApplyWeigting({ 0, -3, 2 }, { 3 }, values);
    COMPARE_DOUBLE_VECTORS(values, (Doubles { 8388608, 8388608, 0.5 }), 1e-12);

    values = { 3, 3, 4, 4 };
    qa.ApplyWeigtingMean({ 10, 20, 40, 40 }, { 2, 2 }, values);
    COMPARE_DOUBLE_VECTORS(values, (Doubles { 0.2, 0.2, 0.1, 0.1 }), 1e-12);

    values = { 6, 6, 6, 6, 6, 6 };
    qa.ApplyWeigtingRobust({ 1, 9, 2, 10, 20, 30 }, { 3, 3 }, values);
    COMPARE_DOUBLE_VECTORS(values, (Doubles { 3, 3, 3, 0.3, 0.3, 0.3 }), 1e-12);
    values = { 5, 5, 15, 15, 15, 15 };
    qa.ApplyWeigtingRobust({ 1, 9, 2, 10, 20, 30 }, { 2, 4 }, values);
    COMPARE_DOUBLE_VECTORS(values, (Doubles { 1, 1, 1, 1, 1, 1 }), 1e-12);

    // A zero mean is not floored.
    values = { 1, 1 };
    qa.ApplyWeigtingMean({ 0, 0 }, { 2 }, values);
    QVERIFY(std::isinf(values[0]) && std::isinf(values[1]));

    Doubles empty;
    qa.ApplyWeigtingMean({ 1, 2 }, { 2 }, empty);
    QVERIFY(empty.isEmpty());
}

// Four groups from the highest concentration down, the blank last; the third group varies.
static Doubles fourGroupConcs()
{
    return { 100, 100, 100, 10, 10, 10, 1, 1, 1, 0, 0, 0 };
}
static Doubles fourGroupResps(double a, double b, double c)
{
    return { 60, 61, 62, 30, 31, 32, a, b, c, 5, 5, 6 };
}

void tst_SearchHelpers::prune_data()
{
    QTest::addColumn<Doubles>("resps");
    QTest::addColumn<Doubles>("concs");
    QTest::addColumn<Counts>("reps");
    QTest::addColumn<double>("lloq");
    QTest::addColumn<int>("dropped");

    const Counts four { 3, 3, 3, 3 };
    // Mean 6, sample SD about 1.73: only the 8 lies more than one SD away.
    QTest::newRow("spread test, group below the LLOQ")
        << fourGroupResps(5, 5, 8) << fourGroupConcs() << four << 10.0 << 8;
    QTest::newRow("spread test, outlier first")
        << fourGroupResps(9, 5, 5) << fourGroupConcs() << four << 10.0 << 6;
    // No spread: every residual from the line is equal, the last in input order goes.
    QTest::newRow("equal replicates") << fourGroupResps(7, 7, 7) << fourGroupConcs() << four << 10.0 << 8;
    // 0, 1, 2: deviations 1, 0, 1 equal the SD; the line through the three groups passes near 13
    // at concentration 1, so the 0 lies farthest from it.
    QTest::newRow("line test") << fourGroupResps(0, 1, 2) << fourGroupConcs() << four << 10.0 << 6;
    // An LLOQ that matches no concentration sits in the top group: the second group loses one.
    QTest::newRow("LLOQ between standards")
        << Doubles { 60, 61, 62, 30, 31, 40, 5, 5, 6, 5, 5, 6 } << fourGroupConcs() << four << 55.0 << 5;
    // At the top the top group itself is examined first.
    QTest::newRow("no LLOQ: top group")
        << Doubles { 60, 61, 90, 30, 31, 32, 5, 5, 6, 5, 5, 6 } << fourGroupConcs() << four << -1.0 << 2;
    QTest::newRow("LLOQ at the first standard")
        << Doubles { 60, 61, 90, 30, 31, 32, 5, 5, 6, 5, 5, 6 } << fourGroupConcs() << four << 100.0 << 2;
    QTest::newRow("two groups, top of three")
        << Doubles { 60, 80, 61, 5, 5, 6 } << Doubles { 100, 100, 100, 0, 0, 0 } << Counts { 3, 3 } << -1.0
        << 1;
    // A top group of two: the group below it is examined.
    QTest::newRow("top group of two")
        << Doubles { 60, 61, 30, 31, 45, 5, 5, 6, 5, 5 } << Doubles { 100, 100, 10, 10, 10, 1, 1, 1, 0, 0 }
        << Counts { 2, 3, 3, 2 } << -1.0 << 4;
}

void tst_SearchHelpers::prune()
{
    QFETCH(Doubles, resps);
    QFETCH(Doubles, concs);
    QFETCH(Counts, reps);
    QFETCH(double, lloq);
    QFETCH(int, dropped);

    SearchProbe qa;
    Doubles nextResps { -1 }, nextConcs { -1 };
    Counts nextReps { 9 };
    QCOMPARE(qa.pruneReplicatesAroundCurrentLLOQ(resps, concs, reps, lloq, nextResps, nextConcs, nextReps),
        dropped);

    Doubles expectedResps = resps, expectedConcs = concs;
    expectedResps.removeAt(dropped);
    expectedConcs.removeAt(dropped);
    Counts expectedReps = reps;
    int start = 0;
    for (auto& count : expectedReps) {
        if (dropped < start + count) {
            --count;
            break;
        }
        start += count;
    }
    QCOMPARE(nextResps, expectedResps);
    QCOMPARE(nextConcs, expectedConcs);
    QCOMPARE(nextReps, expectedReps);
}

void tst_SearchHelpers::pruneRefusalLeavesOutputs()
{
    SearchProbe qa;
    const Doubles untouched { 42 };
    const Counts untouchedReps { 42 };
    Doubles nextResps = untouched, nextConcs = untouched;
    Counts nextReps = untouchedReps;

    // Around the LLOQ: a group of two below it.
    QCOMPARE(qa.pruneReplicatesAroundCurrentLLOQ(Doubles { 60, 61, 62, 30, 31, 32, 5, 8, 5, 5, 6 },
                 Doubles { 100, 100, 100, 10, 10, 10, 1, 1, 0, 0, 0 }, Counts { 3, 3, 2, 3 }, 10.0, nextResps,
                 nextConcs, nextReps),
        -1);
    // At the top: the two groups below hold two points each, although the top holds three.
    QCOMPARE(qa.pruneReplicatesAtTOC(Doubles { 60, 61, 90, 30, 31, 5, 6, 5, 5, 6 },
                 Doubles { 100, 100, 100, 10, 10, 1, 1, 0, 0, 0 }, Counts { 3, 2, 2, 3 }, -1.0, nextResps,
                 nextConcs, nextReps),
        -1);
    // The lowest group has nothing below it.
    QCOMPARE(qa.pruneReplicatesAroundCurrentLLOQ(fourGroupResps(5, 5, 8), fourGroupConcs(),
                 Counts { 3, 3, 3, 3 }, 0.0, nextResps, nextConcs, nextReps),
        -1);
    QCOMPARE(nextResps, untouched);
    QCOMPARE(nextConcs, untouched);
    QCOMPARE(nextReps, untouchedReps);
}

void tst_SearchHelpers::nextOutlier_data()
{
    QTest::addColumn<Counts>("sizes");
    QTest::addColumn<Ints>("excluded");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    // Values rank the points 1, 3, 5, 2, 4, 0; points 0-2 form group 0, points 3-5 group 1.
    QTest::newRow("n = 0") << Counts { 3, 3 } << Ints {} << 0 << 0 << -1;
    QTest::newRow("reference group first") << Counts { 3, 3 } << Ints {} << 3 << 2 << 3;
    QTest::newRow("reference group beyond n") << Counts { 3, 3 } << Ints {} << 5 << 1 << 1;
    QTest::newRow("excluded skipped") << Counts { 3, 3 } << Ints { 1 } << 0 << 2 << 3;
    QTest::newRow("group too small") << Counts { 2, 3 } << Ints {} << 0 << 6 << 3;
    QTest::newRow("no reference") << Counts { 3, 3 } << Ints {} << -1 << 6 << 1;
    QTest::newRow("nothing qualifies") << Counts { 2, 2 } << Ints {} << 0 << 6 << -1;
    QTest::newRow("n beyond the values") << Counts { 2, 3 } << Ints { 3, 5 } << 0 << 100 << 4;
}

void tst_SearchHelpers::nextOutlier()
{
    QFETCH(Counts, sizes);
    QFETCH(Ints, excluded);
    QFETCH(int, reference);
    QFETCH(int, n);
    QFETCH(int, expected);
    SearchProbe qa;
    const Doubles values { 0.1, 0.9, 0.5, 0.8, 0.2, 0.7 };
    QCOMPARE(qa.findNextOutlier(values, Counts { 3, 3 }, sizes, excluded, reference, n), expected);
}

QTEST_GUILESS_MAIN(tst_SearchHelpers)
#include "tst_searchhelpers.moc"
