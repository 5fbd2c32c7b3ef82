/*
 * Checks how a format rule turns a value into display text, and which number pattern it gives for
 * the same value. The pattern depends on the value as well as the rule: a value shown as plain
 * text has an empty one. Rules are built by makeRule() and run through both calls for decimal,
 * percentage, enum, string and date-time formats. Values that don't suit the format must come back
 * as readable text, not as an error.
 */
#include "FormatRule.h"

#include <QDateTime>
#include <QTest>

#include <limits>

namespace {

// Sets only what the tables vary; the remaining properties keep the defaults that defaults() pins.
FormatRule makeRule(FormatRule::Format format, int precision, const QStringList& values = {})
{
    FormatRule rule;
    rule.setFormat(format);
    rule.setPrecision(precision);
    rule.setFormatValues(values);
    return rule;
}

} // namespace

class TestFormatRule : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const FormatRule rule;
        QCOMPARE(rule.format(), FormatRule::Decimal);
        QCOMPARE(rule.precision(), 2);
        QCOMPARE(rule.precision2(), 2);
        // The 'f' notation writes no exponent, and with precision 2 it pads 1234.5 to "1234.50" in
        // the last check.
        QCOMPARE(rule.numberFormat(), 'f');
        QVERIFY(!rule.isUnitized());
        QCOMPARE(rule.maxValue(), -1.0);
        QCOMPARE(rule.maxLength(), -1);
        QVERIFY(rule.formatValues().isEmpty());
        QCOMPARE(rule.format(1234.5), QStringLiteral("1234.50"));
    }

    void formatting_data()
    {
        QTest::addColumn<FormatRule>("rule");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pattern");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const FormatRule decimal2 = makeRule(FormatRule::Decimal, 2);
        const FormatRule percent1 = makeRule(FormatRule::Percentage, 1);
        const FormatRule scanMode = makeRule(FormatRule::Enum, 0, { "Standard", "Extended" });
        QTest::newRow("decimal") << decimal2 << QVariant(3.14159) << "3.14"
                                 << "0.00";
        // The value lies just above the half on purpose: 2.675 itself is stored as a double
        // slightly below it and would print as 2.67.
        QTest::newRow("decimal rounds half up") << decimal2 << QVariant(2.675001) << "2.68"
                                                << "0.00";
        QTest::newRow("decimal negative") << decimal2 << QVariant(-0.5) << "-0.50"
                                          << "0.00";
        QTest::newRow("decimal no group separator") << decimal2 << QVariant(1234567.0) << "1234567.00"
                                                    << "0.00";
        // NaN is still a number to the rule, so it keeps the numeric pattern, unlike the text
        // "n/a" below.
        QTest::newRow("decimal nan") << decimal2 << QVariant(nan) << "NaN"
                                     << "0.00";
        // Text that can be read as a number is formatted as one, with the pattern to match.
        QTest::newRow("decimal numeric text") << decimal2 << QVariant(QStringLiteral("2.5")) << "2.50"
                                              << "0.00";
        QTest::newRow("decimal other text") << decimal2 << QVariant(QStringLiteral("n/a")) << "n/a"
                                            << "";
        // Without decimals the pattern loses its point as well, so it is "0" and not "0.".
        QTest::newRow("decimal precision 0") << makeRule(FormatRule::Decimal, 0) << QVariant(35.6) << "36"
                                             << "0";
        QTest::newRow("decimal precision 4") << makeRule(FormatRule::Decimal, 4) << QVariant(1.0) << "1.0000"
                                             << "0.0000";
        QTest::newRow("percentage") << percent1 << QVariant(0.95) << "95.0%"
                                    << "0.0%";
        // The value is a fraction that is multiplied by 100 before rounding: 1.2346 becomes 123.46
        // and then 123.5.
        QTest::newRow("percentage over 1") << percent1 << QVariant(1.2346) << "123.5%"
                                           << "0.0%";
        QTest::newRow("percentage text") << percent1 << QVariant(QStringLiteral("high")) << "high"
                                         << "";
        QTest::newRow("percentage precision 0")
            << makeRule(FormatRule::Percentage, 0) << QVariant(0.5) << "50%"
            << "0%";
        // The value is an index from 0 into the format values. With two entries, 2 and -1 lie
        // outside and are shown as the number itself.
        QTest::newRow("enum 1") << scanMode << QVariant(1) << "Extended"
                                << "";
        QTest::newRow("enum 0") << scanMode << QVariant(0) << "Standard"
                                << "";
        QTest::newRow("enum out of range") << scanMode << QVariant(2) << "2"
                                           << "";
        QTest::newRow("enum negative") << scanMode << QVariant(-1) << "-1"
                                       << "";
        QTest::newRow("string") << makeRule(FormatRule::String, 0) << QVariant(QStringLiteral("A1")) << "A1"
                                << "";
        // The precision of 3 has no effect on a string rule, otherwise this would read "2.500".
        QTest::newRow("string number") << makeRule(FormatRule::String, 3) << QVariant(2.5) << "2.5"
                                       << "";
    }
    void formatting()
    {
        QFETCH(FormatRule, rule);
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, pattern);
        QCOMPARE(rule.format(value), display);
        QCOMPARE(rule.numberFormatPattern(value), pattern);
    }

    void dateTimeIsLocalIsoText_data()
    {
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QDateTime>("moment");
        const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("epoch") << QVariant(0.0) << epoch;
        // The fraction is cut off, not rounded, as rounding would give a moment one second later.
        QTest::newRow("fraction dropped") << QVariant(1700000000.9) << epoch.addSecs(1700000000);
        QTest::newRow("integer") << QVariant(qint64(86400)) << epoch.addSecs(86400);
    }
    void dateTimeIsLocalIsoText()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QDateTime, moment);
        const FormatRule rule = makeRule(FormatRule::DateTime, 0);
        // The rule prints local time, so the expected text is converted from UTC at run time and
        // the test doesn't depend on the machine's time zone.
        const QDateTime local = moment.toLocalTime();
        const QString expected = local.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
            + local.time().toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(rule.format(seconds), expected);
        // For a date the pattern call returns the finished text, the same as the display, and not
        // a pattern of zeros.
        QCOMPARE(rule.numberFormatPattern(seconds), expected);
    }

    void dateTimeOfNoNumber()
    {
        const FormatRule rule = makeRule(FormatRule::DateTime, 0);
        QCOMPARE(rule.format(QStringLiteral("yesterday")), QStringLiteral("yesterday"));
        // QString compares a null string equal to an empty one, so this accepts either.
        QCOMPARE(rule.numberFormatPattern(QStringLiteral("yesterday")), QString());
        // Infinity converts to a number but names no moment, so it falls back to its text form
        // instead of a date.
        QCOMPARE(rule.format(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
    }
};

QTEST_MAIN(TestFormatRule)
#include "tst_formatrule.moc"
