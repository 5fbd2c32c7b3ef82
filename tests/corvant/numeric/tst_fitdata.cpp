/*
 * Checks the weight of a response, the mean or median shared by a group of replicates, and the
 * starting values for a logistic fit, on rows small enough to work out by hand. The _data slots
 * supply the rows and the slots they are named after run once per row. The weighting power is
 * shared state of FitData, so the weight test sets it before the call, and the last row's value
 * stays set afterwards.
 */
#include "FitData.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>

class tst_FitData : public QObject
{
    Q_OBJECT
private slots:
    void weight_data();
    void weight();
    void groupBases_data();
    void groupBases();
    void logisticStart_data();
    void logisticStart();
};

void tst_FitData::weight_data()
{
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("expected");
    QTest::newRow("power 2, 1") << 2 << 1.0 << 1.0 / ((1.0 + 1e-10) * (1.0 + 1e-10));
    QTest::newRow("power 1, 1") << 1 << 1.0 << 1.0 / (1.0 + 1e-10);
    // A response of zero keeps a finite weight: 1 / (1e-10)^2 = 1e20.
    QTest::newRow("power 2, 0") << 2 << 0.0 << 1e20;
    QTest::newRow("power 1, 0") << 1 << 0.0 << 1e10;
    // The expected value leaves out the 1e-10 added to q: at 250 that changes the result by a
    // relative 8e-13, inside the tolerance of 1e-12. At q = 1 it would be 2e-10, so the rows above
    // have to include it.
    QTest::newRow("power 2, 250") << 2 << 250.0 << 1.0 / (250.0 * 250.0);
}

void tst_FitData::weight()
{
    QFETCH(int, power);
    QFETCH(double, q);
    QFETCH(double, expected);
    FitData::weightingPower = power;
    COMPARE_DOUBLE(responseWeight(q), expected, 1e-12);
}

void tst_FitData::groupBases_data()
{
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<QList<double>>("means");
    QTest::addColumn<QList<double>>("medians");
    QTest::newRow("3 and 2") << QList<double> { 1, 2, 6, 4, 4 } << QList<unsigned char> { 3, 2 }
                             << QList<double> { 3, 3, 3, 4, 4 } << QList<double> { 2, 2, 2, 4, 4 };
    // Sorted, the group is 1, 3, 5, 9: the median is (3 + 5) / 2 = 4 and the mean 18 / 4 = 4.5,
    // repeated for the four points.
    QTest::newRow("even group") << QList<double> { 9, 1, 5, 3 } << QList<unsigned char> { 4 }
                                << QList<double> { 4.5, 4.5, 4.5, 4.5 } << QList<double> { 4, 4, 4, 4 };
    QTest::newRow("singles") << QList<double> { 7, 8 } << QList<unsigned char> { 1, 1 }
                             << QList<double> { 7, 8 } << QList<double> { 7, 8 };
    QTest::newRow("no points") << QList<double> {} << QList<unsigned char> {} << QList<double> {}
                               << QList<double> {};
    // Counts that fall short of the points must not read past the lists.
    QTest::newRow("short counts") << QList<double> { 2, 4, 10 } << QList<unsigned char> { 2 }
                                  << QList<double> { 3, 3, 10 } << QList<double> { 3, 3, 10 };
}

void tst_FitData::groupBases()
{
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(QList<double>, means);
    QFETCH(QList<double>, medians);
    QList<double> bases { 99.0 }; // cleared first
    computeGroupMeans(responses, reps, bases);
    COMPARE_DOUBLE_VECTORS(bases, means, 1e-15);
    computeGroupMedians(responses, reps, bases);
    COMPARE_DOUBLE_VECTORS(bases, medians, 1e-15);
}

void tst_FitData::logisticStart_data()
{
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("indexOfTop");
    QTest::addColumn<double>("yBot");
    QTest::addColumn<double>("lowestB");
    QTest::addColumn<double>("p0");
    // lowestB is 0.6 * yBot = 0.12. As yBot is not above 0.3, p0 comes from 0.3; the next row
    // takes it from 0.4 * 10 = 4.
    QTest::newRow("first max wins") << QList<double> { 0.2, 5, 5, 1 } << 5.0 << 1 << 0.2 << 0.12
                                    << std::log10(0.3);
    QTest::newRow("two") << QList<double> { 10, 20 } << 20.0 << 1 << 10.0 << 6.0 << std::log10(4.0);
    // Without a positive response the top is 0 and not the largest response, -1.
    QTest::newRow("no positive") << QList<double> { -1, -3 } << 0.0 << 0 << -3.0 << -1.8 << std::log10(0.3);
}

void tst_FitData::logisticStart()
{
    QFETCH(QList<double>, responses);
    // No row expects -1, so an output left unwritten fails the comparison.
    double foundTop = -1, foundBot = -1, foundP0 = -1, foundLowestB = -1;
    int foundIndex = -1;
    QCOMPARE(estimateLogisticStart(responses, foundTop, foundIndex, foundBot, foundP0, foundLowestB), 0);
    QFETCH(double, top);
    QFETCH(int, indexOfTop);
    QFETCH(double, yBot);
    QFETCH(double, lowestB);
    QFETCH(double, p0);
    QCOMPARE(foundTop, top);
    QCOMPARE(foundIndex, indexOfTop);
    QCOMPARE(foundBot, yBot);
    COMPARE_DOUBLE(foundLowestB, lowestB, 1e-15);
    COMPARE_DOUBLE(foundP0, p0, 1e-15);
    // The starting bottom 10^p0 + lowestB is yBot when yBot > 0.3, else 0.3 + 0.6 * yBot.
    COMPARE_DOUBLE(std::pow(10.0, foundP0) + foundLowestB, yBot > 0.3 ? yBot : 0.3 + 0.6 * yBot, 1e-14);
}

QTEST_GUILESS_MAIN(tst_FitData)
#include "tst_fitdata.moc"
