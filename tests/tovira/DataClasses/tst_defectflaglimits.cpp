/*
 * Runs the defect rule over tables of scores and bin counts, through two routes that must agree:
 * one reads the figures from a well by analyte, the other takes them as plain numbers. The first
 * table uses the default limits and includes missing, NaN and infinite figures. The second sets
 * its own limits. Both limits are exclusive, so the tables pair a figure at a limit with one just
 * past it.
 */
#include "CWellData.h"
#include "DefectFlagLimits.h"

#include <QTest>

#include <cmath>
#include <limits>

// The rule that flags a well's scan as defective, on the well's raw signal values and on the plain
// figures, against the limits worked out by hand: above 4 on the score alone, or more than 10000
// whole bins with a score above 2.
class TestDefectFlagLimits : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void otherLimits_data();
    void otherLimits();
};

namespace {

constexpr int analyte = 3;
// The well route finds its figures under these two names, so they must match the keys that
// DefectFlagLimits looks up.
const QString scoreName = QStringLiteral("Defect Score");
const QString binsName = QStringLiteral("Defect Bins");
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

} // namespace

void TestDefectFlagLimits::rule_data()
{
    // An invalid QVariant: the well has no such value.
    QTest::addColumn<QVariant>("score");
    QTest::addColumn<QVariant>("bins");
    QTest::addColumn<bool>("defective");
    QTest::newRow("nothing recorded") << QVariant() << QVariant() << false;
    QTest::newRow("score just above 4, no bins") << QVariant(4.0001) << QVariant() << true;
    QTest::newRow("score at 4, no bins") << QVariant(4.0) << QVariant() << false;
    // A score of 4 isn't above the upper limit; the flag comes from the second condition, as 50000
    // bins exceed 10000 and 4 exceeds 2.
    QTest::newRow("score at 4, many bins") << QVariant(4.0) << QVariant(50000.0) << true;
    QTest::newRow("bins alone, however many") << QVariant() << QVariant(1e9) << false;
    QTest::newRow("10001 bins, score 2.0001") << QVariant(2.0001) << QVariant(10001.0) << true;
    QTest::newRow("10001 bins, score at 2") << QVariant(2.0) << QVariant(10001.0) << false;
    QTest::newRow("10000 bins, score 3") << QVariant(3.0) << QVariant(10000.0) << false;
    // The fraction is cut off before the comparison: 10000.99 becomes 10000, which isn't more than
    // 10000, while 10001.5 below becomes 10001 and is.
    QTest::newRow("10000.99 bins count as 10000") << QVariant(3.0) << QVariant(10000.99) << false;
    QTest::newRow("10001.5 bins count as 10001") << QVariant(3.0) << QVariant(10001.5) << true;
    QTest::newRow("negative bins, score 3") << QVariant(3.0) << QVariant(-20000.0) << false;
    // Comparisons with NaN are false, so a NaN score meets neither condition. NaN bins rule out
    // only the second one, and a score of 5 still flags the well.
    QTest::newRow("NaN score, many bins") << QVariant(notANumber) << QVariant(20000.0) << false;
    QTest::newRow("score 3, NaN bins") << QVariant(3.0) << QVariant(notANumber) << false;
    QTest::newRow("score 5, NaN bins") << QVariant(5.0) << QVariant(notANumber) << true;
    QTest::newRow("infinite score") << QVariant(inf) << QVariant() << true;
    // Infinity must count as above the limit. Converting it straight to int is undefined in C++,
    // so the cut to whole bins needs care with it, as with NaN.
    QTest::newRow("score 3, infinite bins") << QVariant(3.0) << QVariant(inf) << true;
}

// The well route reads the analyte's own values only; both routes give the same answer.
void TestDefectFlagLimits::rule()
{
    QFETCH(QVariant, score);
    QFETCH(QVariant, bins);
    QFETCH(bool, defective);
    // The unrelated value is far above both score limits, so a rule that read the wrong key would
    // flag the row with nothing recorded.
    QMap<QString, double> values { { QStringLiteral("SNR"), 99.0 } };
    // A missing figure is left out of the map, not stored as 0, so that the well route meets an
    // absent key.
    if (score.isValid())
        values.insert(scoreName, score.toDouble());
    if (bins.isValid())
        values.insert(binsName, bins.toDouble());
    CWellData well;
    well.setRawSignalValues(values, analyte);

    const DefectFlagLimits settings;
    QCOMPARE(settings.isDefective(well, analyte), defective);
    // Plain numbers can't express a missing figure, so 0.0 takes its place; it lies under the
    // limits and can't cause a flag.
    QCOMPARE(settings.isDefective(
                 score.isValid() ? score.toDouble() : 0.0, bins.isValid() ? bins.toDouble() : 0.0),
        defective);
    // The well holds values for analyte 3 only, so asking for 4 must give no flag even in rows
    // where 3 is defective.
    QVERIFY(!settings.isDefective(well, analyte + 1));
    QVERIFY(!settings.isDefective(CWellData(), analyte));
}

void TestDefectFlagLimits::otherLimits_data()
{
    QTest::addColumn<int>("binsLimit");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("score");
    QTest::addColumn<double>("bins");
    QTest::addColumn<bool>("defective");
    // 3.5 would pass under the default upper limit of 4, so the flag proves that the limit of 3 is
    // used. The bins are 0 and play no part.
    QTest::newRow("score past a lower upper limit") << 10000 << 2.0 << 3.0 << 3.5 << 0.0 << true;
    QTest::newRow("bins past a lower bins limit") << 100 << 2.0 << 4.0 << 2.5 << 101.0 << true;
    QTest::newRow("bins at a lower bins limit") << 100 << 2.0 << 4.0 << 2.5 << 100.0 << false;
    // 5000 bins are well over 100, but 2.5 isn't above the raised lower limit of 3, so the second
    // condition fails.
    QTest::newRow("score under a raised lower limit") << 100 << 3.0 << 4.0 << 2.5 << 5000.0 << false;
}

// The limits are the settings' own, not constants of the rule.
void TestDefectFlagLimits::otherLimits()
{
    QFETCH(int, binsLimit);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, score);
    QFETCH(double, bins);
    QFETCH(bool, defective);
    DefectFlagLimits settings;
    // All three limits are overwritten, so no default takes part in the result.
    settings.binsLimit = binsLimit;
    settings.lowerScoreLimit = lower;
    settings.upperScoreLimit = upper;
    CWellData well;
    well.setRawSignalValues({ { scoreName, score }, { binsName, bins } }, analyte);
    QCOMPARE(settings.isDefective(well, analyte), defective);
    QCOMPARE(settings.isDefective(score, bins), defective);
}

QTEST_MAIN(TestDefectFlagLimits)
#include "tst_defectflaglimits.moc"
