/*
 * Exercises CReplicateData as a plain value: what its constructor stores, how a top concentration
 * is looked up per analyte, and how copies behave. The lookup test is table-driven:
 * topConcentrations_data() builds rows of steps with expected results, and topConcentrations()
 * replays each row on a fresh object.
 */
#include "CReplicateData.h"

#include <QTest>

using Steps = QList<QPair<int, double>>;

class TestCReplicateData : public QObject
{
    Q_OBJECT

private slots:
    void standardArguments();
    void topConcentrations_data();
    void topConcentrations();
    void copiesAreIndependent();
};

void TestCReplicateData::standardArguments()
{
    const CReplicateData layout(1, 0, 0.0, 1, 1.0, false);
    QCOMPARE(layout.replicateCount(), 1);
    QCOMPARE(layout.direction(), 0);
    QCOMPARE(layout.order(), 1);
    QCOMPARE(layout.dilutionFactor(), 1.0);
    QCOMPARE(layout.insertBlank(), false);
    QVERIFY(layout.analytes().isEmpty());
    // No analyte has an entry yet, so each lookup falls back to the constructor's 0.0.
    for (int analyte : { -1, 0, 1, 99 })
        QCOMPARE(layout.topConcentration(analyte), 0.0);

    // The constructor's argument order differs from the member order.
    const CReplicateData other(3, 1, 250.0, 0, 4.0, true);
    QCOMPARE(other.replicateCount(), 3);
    QCOMPARE(other.direction(), 1);
    QCOMPARE(other.topConcentration(5), 250.0);
    QCOMPARE(other.order(), 0);
    QCOMPARE(other.dilutionFactor(), 4.0);
    QCOMPARE(other.insertBlank(), true);
}

// Each row runs a list of steps: (analyte, value) sets a top concentration; analyte -2 with a value v
// sets the analyte list to {v}; -3 sets it to {1, 2}. Then the expected values of analytes 1, 2 and 7.
void TestCReplicateData::topConcentrations_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("analytes");
    QTest::addColumn<QList<double>>("expected"); // analytes 1, 2, 7

    QTest::newRow("default only") << Steps { { -1, 100.0 } } << QList<int> {}
                                  << QList<double> { 100, 100, 100 };
    // Analytes 1 and 2 get entries holding the current default, 100; analyte 7 has none and reads
    // the default itself.
    QTest::newRow("list takes the default")
        << Steps { { -1, 100.0 }, { -3, 0 } } << QList<int> { 1, 2 } << QList<double> { 100, 100, 100 };
    QTest::newRow("own entry wins") << Steps { { -1, 100.0 }, { -3, 0 }, { 1, 50.0 } } << QList<int> { 1, 2 }
                                    << QList<double> { 50, 100, 100 };
    // Entries hold copies of the default. Analytes 1 and 2 took 100 when the list was set, so the
    // later 10 reaches only analyte 7.
    QTest::newRow("later default does not change entries") << Steps { { -1, 100.0 }, { -3, 0 },
        { -1, 10.0 } } << QList<int> { 1, 2 } << QList<double> { 100, 100, 10 };
    // Setting a value for analyte 1 already lists it, and the list {2} adds to it instead of
    // replacing it: analytes() gives {1, 2}.
    QTest::newRow("shorter list keeps other entries") << Steps { { -1, 100.0 }, { 1, 50.0 },
        { -2, 2 } } << QList<int> { 1, 2 } << QList<double> { 50, 100, 100 };
}

void TestCReplicateData::topConcentrations()
{
    QFETCH(Steps, steps);
    QFETCH(QList<int>, analytes);
    QFETCH(QList<double>, expected);

    CReplicateData layout;
    // A step for analyte -1 ends in the last branch and sets the default.
    for (const auto& [analyte, value] : steps) {
        if (analyte == -2)
            layout.setAnalytes(QList<int> { int(value) });
        else if (analyte == -3)
            layout.setAnalytes(QList<int> { 1, 2 });
        else
            layout.setTopConcentration(value, analyte);
    }
    QCOMPARE(layout.analytes(), analytes);
    QCOMPARE(layout.topConcentration(1), expected.at(0));
    QCOMPARE(layout.topConcentration(2), expected.at(1));
    QCOMPARE(layout.topConcentration(7), expected.at(2));
}

void TestCReplicateData::copiesAreIndependent()
{
    CReplicateData original;
    original.setTopConcentration(10.0, 1);
    CReplicateData copy = original;
    copy.setTopConcentration(20.0, 1);
    copy.setTopConcentration(30.0, 2);
    // The copy's 20 and its extra analyte 2 must not show up here.
    QCOMPARE(original.topConcentration(1), 10.0);
    QCOMPARE(original.analytes(), QList<int> { 1 });
    QCOMPARE(copy.topConcentration(1), 20.0);
}

QTEST_GUILESS_MAIN(TestCReplicateData)
#include "tst_creplicatedata.moc"
