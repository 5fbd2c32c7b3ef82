// Blending of DE and EP responses: sorting, zero replacement, the crossover choice and
// the blended responses, checked against values worked out by hand from the rules.
#include "DEPsC.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>

namespace {

enum Routine { TwoComponent, DEsAndEPs, FixedRatio };

// Gathers all outputs of one blend. The -99 start values make an output that was never written
// stand out; firstNonblank keeps its -99 for the two routines that do not return it.
struct Blend
{
    QList<double> sortedDEs, sortedEPs, DEPs, sortCs;
    QList<unsigned char> sortedReps;
    double mConc = -99.0, mRatio = -99.0, mDEP = -99.0, firstNonblank = -99.0;
};

// Evens out the differing argument lists, so a test can loop over the routines. Each call uses a
// fresh blender, so nothing carries over from one run to the next.
Blend run(Routine routine, const QList<double>& DEs, const QList<double>& EPs, const QList<double>& concs,
    const QList<unsigned char>& reps)
{
    Blend b;
    DEPsC blender;
    int rc = -1;
    switch (routine) {
    case TwoComponent:
        rc = blender.blendTwoComponent(DEs, EPs, concs, reps, b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs,
            b.sortedReps, b.mConc, b.mRatio, b.mDEP);
        break;
    case DEsAndEPs:
        rc = blender.blendDEsAndEPs(DEs, EPs, concs, reps, b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs,
            b.sortedReps, b.mConc, b.mRatio, b.mDEP);
        break;
    case FixedRatio:
        rc = blender.blendFixedRatio(DEs, EPs, concs, reps, b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs,
            b.sortedReps, b.mConc, b.mRatio, b.mDEP, b.firstNonblank);
        break;
    }
    // A non-zero code only prints a warning and does not fail the test by itself, so callers have
    // to judge the outputs.
    if (rc != 0)
        qWarning("blend returned %d", rc);
    return b;
}

double ratio(double de, double ep)
{
    // The 1e-8 keeps the division defined for a DE of 0, and it shows in the results: equal
    // responses give a ratio slightly below 1. Expected ratios must therefore be built with this
    // function and not by plain division.
    return ep / (de + 1e-8);
}

// One point per group, concentrations 1, 2, 3, ... handed over highest first as the
// engine does; DE is 1 and EP the wanted ratio, so group j's ratio is ratios[j].
void singlePointGroups(const QList<double>& ratios, QList<double>& DEs, QList<double>& EPs,
    QList<double>& concs, QList<unsigned char>& reps)
{
    // Walks down so that the highest concentration comes first. Three ratios give concentrations
    // 3, 2, 1 with ratios[2], ratios[1], ratios[0]. The signed index lets the loop end at -1 and
    // skips an empty list.
    for (qsizetype j = ratios.size() - 1; j >= 0; --j) {
        DEs.append(1.0);
        EPs.append(ratios[j]);
        concs.append(double(j + 1));
        reps.append(1);
    }
}

} // namespace

class TestDEPsC : public QObject
{
    Q_OBJECT

private slots:
    void zeroConcentrations_data();
    void zeroConcentrations();
    void sortsPointsAndReversesCounts();
    void crossoverCandidates_data();
    void crossoverCandidates();
    void equalRatiosPickLowerConcentration();
    void crossoverGroupSide();
    void sameListForBoth();
    void saturatedDEStopsSearch();
    void noCrossoverFound();
    void fixedRatio();
    void emptyInput();
};

void TestDEPsC::zeroConcentrations_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<double>("zeroBecomes");
    QTest::addColumn<double>("firstNonblank");

    // The expected replacements agree with the smaller of 0.001 and a hundredth of the smallest
    // positive concentration: 2 / 100 = 0.02 is too large, so 0.001 is used, while 0.05 / 100
    // gives 0.0005.
    QTest::newRow("smallest positive 2") << QList<double> { 20, 20, 2, 2, 0, 0 } << 0.001 << 2.0;
    QTest::newRow("smallest positive 0.05") << QList<double> { 5, 5, 0.05, 0.05, 0, 0 } << 0.0005 << 0.05;
    // Without a positive concentration the first non-blank value comes out as 100000, the upper
    // bound of its search.
    QTest::newRow("no positive") << QList<double> { 0, 0, 0, 0, 0, 0 } << 0.001 << 100000.0;
    QTest::newRow("100000 never counts")
        << QList<double> { 200000, 200000, 100000, 100000, 0, 0 } << 0.001 << 100000.0;
    // 99999 lies below the bound and counts. The negative values must neither be taken as the
    // smallest concentration nor be replaced.
    QTest::newRow("just below 100000") << QList<double> { 99999, 99999, 0, 0, -1, -1 } << 0.001 << 99999.0;
}

void TestDEPsC::zeroConcentrations()
{
    QFETCH(QList<double>, concs);
    QFETCH(double, zeroBecomes);
    QFETCH(double, firstNonblank);
    // The response values play no part in these checks; only the list length matters, which has to
    // match three groups of two.
    const QList<double> resp { 6, 6, 5, 5, 4, 4 };
    const QList<unsigned char> reps { 2, 2, 2 };
    for (Routine r : { TwoComponent, DEsAndEPs, FixedRatio }) {
        const Blend b = run(r, resp, resp, concs, reps);
        QCOMPARE(b.sortCs.size(), concs.size());
        // Equal neighbours are allowed, since replicates share a concentration.
        for (qsizetype i = 1; i < b.sortCs.size(); ++i)
            QVERIFY(b.sortCs[i - 1] <= b.sortCs[i]);
        for (qsizetype i = 0; i < concs.size(); ++i) {
            if (concs[i] == 0.0)
                QVERIFY(b.sortCs.contains(zeroBecomes));
            else if (concs[i] < 0.0)
                QVERIFY(b.sortCs.contains(concs[i])); // negatives stay
        }
        QVERIFY(!b.sortCs.contains(0.0));
        if (r == FixedRatio)
            QCOMPARE(b.firstNonblank, firstNonblank);
    }
}

void TestDEPsC::sortsPointsAndReversesCounts()
{
    // Groups of 2 points, highest concentration first; the responses say where each came from.
    const QList<double> concs { 100, 100, 10, 10, 1, 1 };
    // The tens digit names the group and the last digit the well and the list, so a wrong order or
    // a DE and EP mix-up can be read off the result.
    const QList<double> DEs { 61, 62, 41, 42, 21, 22 };
    const QList<double> EPs { 60, 64, 40, 44, 20, 24 };
    const Blend b = run(DEsAndEPs, DEs, EPs, concs, { 2, 2, 2 });
    QCOMPARE(b.sortCs, (QList<double> { 1, 1, 10, 10, 100, 100 }));
    // Only the groups change places. Inside a group the wells keep the order they came in, 21
    // before 22, so the sort has to be stable.
    QCOMPARE(b.sortedDEs, (QList<double> { 21, 22, 41, 42, 61, 62 }));
    QCOMPARE(b.sortedEPs, (QList<double> { 20, 24, 40, 44, 60, 64 }));

    // Unequal group sizes are needed to see the counts turn round: three wells at 5, two at 3 and
    // two at 1 must give 2, 2, 3 once the lowest concentration is first.
    const Blend c = run(
        TwoComponent, { 1, 1, 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1, 1, 1 }, { 5, 5, 5, 3, 3, 1, 1 }, { 3, 2, 2 });
    QCOMPARE(c.sortedReps, (QList<unsigned char> { 2, 2, 3 }));
}

void TestDEPsC::crossoverCandidates_data()
{
    // Both expected groups are zero-based and counted from the lowest concentration. With 9 groups
    // the two-component choice sees 0.9, 0.8, 0.5, 0.7, 0.6 in groups 3 to 7 and takes group 5,
    // while the search over all groups finds 0.05 in group 8.
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<int>("twoComponentGroup");
    QTest::addColumn<int>("allGroupsGroup");

    // The overall smallest ratios sit in the groups the two-component choice leaves out.
    QTest::newRow("9 groups: 3..7") << QList<double> { 0.1, 0.2, 0.3, 0.9, 0.8, 0.5, 0.7, 0.6, 0.05 } << 5
                                    << 8;
    // Group 9 is left out again, so 0.55 in group 8 wins although 0.01 is smaller.
    QTest::newRow("10 groups: 3..8") << QList<double> { 0.1, 0.2, 0.3, 0.9, 0.8, 0.7, 0.7, 0.6, 0.55, 0.01 }
                                     << 8 << 9;
    // With 7 or 8 groups only the two lowest are left out and the highest stays a candidate.
    QTest::newRow("7 groups: 2..6") << QList<double> { 0.1, 0.2, 0.9, 0.8, 0.5, 0.7, 0.6 } << 4 << 0;
    QTest::newRow("8 groups: 2..7") << QList<double> { 0.1, 0.05, 0.9, 0.8, 0.5, 0.7, 0.6, 0.45 } << 7 << 1;
    // Up to this size nothing is left out, so both routines must agree on the 0.2 in group 1.
    QTest::newRow("6 groups: all") << QList<double> { 0.9, 0.2, 0.9, 0.8, 0.5, 0.7 } << 1 << 1;
    QTest::newRow("1 group") << QList<double> { 2.0 } << 0 << 0;
}

void TestDEPsC::crossoverCandidates()
{
    QFETCH(QList<double>, ratios);
    QFETCH(int, twoComponentGroup);
    QFETCH(int, allGroupsGroup);
    QList<double> DEs, EPs, concs;
    QList<unsigned char> reps;
    singlePointGroups(ratios, DEs, EPs, concs, reps);

    const Blend two = run(TwoComponent, DEs, EPs, concs, reps);
    COMPARE_DOUBLE(two.mRatio, ratio(1.0, ratios[twoComponentGroup]), 1e-15);
    // The concentration of group j is j + 1, and with one point per group the mean EP is that
    // point's EP, which equals the ratio asked for.
    QCOMPARE(two.mConc, double(twoComponentGroup + 1));
    QCOMPARE(two.mDEP, ratios[twoComponentGroup]);

    const Blend all = run(DEsAndEPs, DEs, EPs, concs, reps);
    COMPARE_DOUBLE(all.mRatio, ratio(1.0, ratios[allGroupsGroup]), 1e-15);
    QCOMPARE(all.mConc, double(allGroupsGroup + 1));
    QCOMPARE(all.mDEP, ratios[allGroupsGroup]);
}

void TestDEPsC::equalRatiosPickLowerConcentration()
{
    QList<double> DEs, EPs, concs;
    QList<unsigned char> reps;
    // The ratio 0.4 occurs at concentrations 2 and 4. An upward search that also replaced its best
    // on an equal ratio would end at 4.
    singlePointGroups({ 0.9, 0.4, 0.8, 0.4, 0.7 }, DEs, EPs, concs, reps);
    QCOMPARE(run(TwoComponent, DEs, EPs, concs, reps).mConc, 2.0);
    QCOMPARE(run(DEsAndEPs, DEs, EPs, concs, reps).mConc, 2.0);
}

void TestDEPsC::crossoverGroupSide()
{
    // Three groups of two; ratios 2, 1.5 (smallest: crossover = middle group), 3.
    const QList<double> concs { 30, 30, 20, 20, 10, 10 };
    const QList<double> DEs { 10, 20, 40, 60, 5, 5 };
    const QList<double> EPs { 30, 60, 60, 90, 10, 10 };
    // The group's ratio is the mean of the ratios of its wells, 60 / 40 and 90 / 60, both about
    // 1.5.
    const double r1 = (ratio(40, 60) + ratio(60, 90)) / 2.0;
    // The mean EP of the crossover group, here 75.
    const double mDEP = (60.0 + 90.0) / 2.0;

    const Blend two = run(TwoComponent, DEs, EPs, concs, { 2, 2, 2 });
    COMPARE_DOUBLE(two.mRatio, r1, 1e-15);
    QCOMPARE(two.mConc, 20.0);
    COMPARE_DOUBLE(two.mDEP, mDEP, 1e-15);
    // Below the crossover scaled DE; the crossover group and above EP.
    COMPARE_DOUBLE_VECTORS(two.DEPs, (QList<double> { r1 * 5, r1 * 5, 60, 90, 30, 60 }), 1e-15);

    // r1 * 40 is about 60 and r1 * 60 about 90, so these scaled values differ from the EP values
    // only by the effect of the 1e-8, roughly 1e-8 in size. The tight tolerance is what tells the
    // two routines apart; loosening it would make this check meaningless.
    const Blend all = run(DEsAndEPs, DEs, EPs, concs, { 2, 2, 2 });
    COMPARE_DOUBLE(all.mRatio, r1, 1e-15);
    // Here the crossover group itself is scaled DE too.
    COMPARE_DOUBLE_VECTORS(all.DEPs, (QList<double> { r1 * 5, r1 * 5, r1 * 40, r1 * 60, 30, 60 }), 1e-15);
}

void TestDEPsC::sameListForBoth()
{
    const QList<double> concs { 1000, 1000, 100, 100, 10, 10, 1, 1 };
    // With DE equal to EP each ratio is x / (x + 1e-8). It lies about 1.1e-9 below 1 for a
    // response of 9 but only about 1e-12 below 1 for 9000, so the smallest ratio belongs to the
    // lowest group.
    const QList<double> resp { 9000, 9100, 900, 950, 90, 95, 9, 10 };
    for (Routine r : { TwoComponent, DEsAndEPs }) {
        const Blend b = run(r, resp, resp, concs, { 2, 2, 2, 2 });
        QVERIFY(b.mRatio < 1.0);
        QVERIFY(b.mRatio > 1.0 - 1e-8);
        // The lowest group has the ratio furthest below 1: it is the crossover.
        QCOMPARE(b.mConc, 1.0);
        QCOMPARE(b.mDEP, 9.5);
        for (qsizetype i = 0; i < b.DEPs.size(); ++i) {
            // The crossover is the lowest group here, so the two-component routine scales nothing,
            // whereas the other one scales exactly that group.
            const bool scaled = r == TwoComponent ? b.sortCs[i] < b.mConc : b.sortCs[i] <= b.mConc;
            QCOMPARE(b.DEPs[i], scaled ? b.mRatio * b.sortedDEs[i] : b.sortedEPs[i]);
        }
    }
}

void TestDEPsC::saturatedDEStopsSearch()
{
    // Five single-point groups; the smallest ratio is at group 3, but group 1's DE is saturated.
    const QList<double> concs { 5, 4, 3, 2, 1 };
    // The lists start at the highest concentration, so 700000 belongs to concentration 2, which is
    // group 1, with a ratio of 0.9.
    const QList<double> DEs { 1, 1, 1, 700000, 1 };
    const QList<double> EPs { 0.9, 0.1, 0.8, 630000, 0.95 };
    // Group 0 gives 0.95 and group 1 gives 0.9. The saturated group still counts as a candidate
    // itself; only the groups above it, with the 0.1 at concentration 4, are no longer looked at.
    const Blend two = run(TwoComponent, DEs, EPs, concs, { 1, 1, 1, 1, 1 });
    COMPARE_DOUBLE(two.mRatio, ratio(700000, 630000), 1e-15);
    QCOMPARE(two.mConc, 2.0);
    // The search over all groups does not stop.
    QCOMPARE(run(DEsAndEPs, DEs, EPs, concs, { 1, 1, 1, 1, 1 }).mConc, 4.0);
}

void TestDEPsC::noCrossoverFound()
{
    // DE of 0 makes every ratio EP * 1e8, above both starting bounds.
    const QList<double> concs { 10, 10, 1, 1 };
    const QList<double> DEs { 0, 0, 0, 0 };
    // EP must stay above 100 for this case, because 100 * 1e8 is the larger bound of 1e10. The
    // lowest group averages 1.6e10.
    const QList<double> EPs { 500, 600, 150, 170 };
    // The ratio keeps its starting bound and the crossover falls to the lowest concentration. No
    // point lies below that, so all blended responses are EP.
    const Blend two = run(TwoComponent, DEs, EPs, concs, { 2, 2 });
    QCOMPARE(two.mRatio, 1e7);
    QCOMPARE(two.mConc, 1.0);
    QCOMPARE(two.DEPs, (QList<double> { 150, 170, 500, 600 }));
    // Only a finite number is asked for, since no crossover group defines a particular value.
    QVERIFY(std::isfinite(two.mDEP));

    // The lowest group counts as scaled DE here, and 1e10 * 0 gives the two zeros.
    const Blend all = run(DEsAndEPs, DEs, EPs, concs, { 2, 2 });
    QCOMPARE(all.mRatio, 1e10);
    QCOMPARE(all.mConc, 1.0);
    QCOMPARE(all.DEPs, (QList<double> { 0, 0, 500, 600 }));
}

void TestDEPsC::fixedRatio()
{
    const QList<double> concs { 50, 50, 5, 5, 0, 0 };
    // The EP values are ten times the DE values, so any use of them would show. This routine
    // blends with DE alone and reports the highest concentration as the crossover.
    const Blend b = run(FixedRatio, { 7, 8, 3, 4, 1, 2 }, { 70, 80, 30, 40, 10, 20 }, concs, { 2, 2, 2 });
    QCOMPARE(b.mRatio, 1.0);
    QCOMPARE(b.mConc, 50.0);
    // This is the largest single DE, not the mean of the top group, which would be 7.5.
    QCOMPARE(b.mDEP, 8.0);
    QCOMPARE(b.firstNonblank, 5.0);
    QCOMPARE(b.DEPs, (QList<double> { 1, 2, 3, 4, 7, 8 }));
    QCOMPARE(b.DEPs, b.sortedDEs);
    QCOMPARE(b.sortCs, (QList<double> { 0.001, 0.001, 5, 5, 50, 50 }));

    // With negative DE responses only, the maximum does not drop below 0.
    const Blend negative = run(FixedRatio, { -7, -8, -3 }, { 1, 1, 1 }, { 3, 2, 1 }, { 1, 1, 1 });
    QCOMPARE(negative.mDEP, 0.0);
}

void TestDEPsC::emptyInput()
{
    for (Routine r : { TwoComponent, DEsAndEPs, FixedRatio }) {
        const Blend b = run(r, {}, {}, {}, {});
        QVERIFY(b.DEPs.isEmpty());
        QVERIFY(b.sortCs.isEmpty());
        // The crossover concentration must be 0 and not the -99 it started with, so it is written
        // even when there are no points.
        QCOMPARE(b.mConc, 0.0);
    }
    // Counts that claim more points than there are.
    const Blend b = run(TwoComponent, { 1, 2 }, { 1, 2 }, { 2, 1 }, { 3, 3 });
    // The counts claim 3 + 3 points but the lists hold 2. The list length decides, and nothing may
    // be read past it.
    QCOMPARE(b.DEPs.size(), 2);
}

QTEST_GUILESS_MAIN(TestDEPsC)
#include "tst_depsc.moc"
