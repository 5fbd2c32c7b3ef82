/*
 * Checks the comparison helper itself: a table of number pairs runs through fuzzyEqual with its
 * default tolerances, and short lists run through firstMismatch. The NaN and infinity rows hold
 * the cases that plain arithmetic would decide differently.
 */
#include "FuzzyCompare.h"
#include <QTest>
#include <limits>

// The comparison helper every numeric test relies on.
class TestFuzzyCompare : public QObject
{
    Q_OBJECT
private slots:
    void equal_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("same") << 1.5 << 1.5 << true;
        // The stored difference is just above 1e-12, so the relative limit of 1e-9 accepts this
        // pair, not the absolute one.
        QTest::newRow("within rel") << 1.0 << 1.0 + 1e-12 << true;
        QTest::newRow("outside rel") << 1.0 << 1.0 + 1e-6 << false;
        QTest::newRow("nan nan") << nan << nan << true;
        QTest::newRow("nan number") << nan << 0.0 << false;
        QTest::newRow("inf inf") << inf << inf << true;
        QTest::newRow("inf -inf") << inf << -inf << false;
    }
    void equal()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, equal);
        QCOMPARE(TestCompare::fuzzyEqual(a, b), equal);
    }
    void lists()
    {
        QList<double> a { 1.0, 2.0, 3.0 };
        QVERIFY(TestCompare::firstMismatch(a, QList<double> { 1.0, 2.0, 3.0 }, 1e-9, 0).isEmpty());
        // Only the prefix is compared, which fixes the zero-based index and leaves the number
        // format free.
        QCOMPARE(TestCompare::firstMismatch(a, QList<double> { 1.0, 2.5, 3.0 }, 1e-9, 0).left(5),
            QString("at 1:"));
        QVERIFY(!TestCompare::firstMismatch(a, QList<double> { 1.0 }, 1e-9, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFuzzyCompare)
#include "tst_fuzzycompare.moc"
