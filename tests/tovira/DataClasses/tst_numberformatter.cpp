/*
 * Tests how display rules for result columns are loaded from JSON and looked up by column name and
 * analyte id. Most slots load the built-in rule resource for one source into a fresh formatter and
 * then inspect the rule that ruleFor returns. The others write small rule files into a temporary
 * directory to pin down parsing, merging and error handling. No formatter is shared between slots,
 * so the order of loads matters only inside a slot.
 */
#include "NumberFormatter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The leading ":" makes this a Qt resource path, so the rules have to be linked into the test
// program. The first slot checks that before the others rely on it.
const QString rulesResource = QStringLiteral(":/configFiles/dataDisplayRules.json");

// Returns the path even when the file could not be opened, so such a failure shows up later in the
// loader. The local QFile closes on return, which flushes the content before anyone reads it. The
// directory must outlive the use of the path, as QTemporaryDir deletes its content when destroyed.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

} // namespace

class TestNumberFormatter : public QObject
{
    Q_OBJECT

private slots:
    void resourceIsRegistered()
    {
        QFile file(rulesResource);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0);
    }

    void emptyFormatterUsesTheDefaultRule()
    {
        const NumberFormatter formatter;
        // The id -1 stands for no particular analyte. Without any loaded rules, each lookup ends
        // at the built-in default of decimal with precision 2, which the "has no rule" rows below
        // expect as well.
        const FormatRule rule = formatter.ruleFor(QStringLiteral("Result"), -1);
        QCOMPARE(rule.format(), FormatRule::Decimal);
        QCOMPARE(rule.precision(), 2);
        QVERIFY(!rule.isUnitized());
    }

    // The shipped rules, checked column by column for each source.
    void rulesPerSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("unitized");
        QTest::addColumn<double>("maxValue");
        // The format column is declared as int, and QTest checks the type of each streamed value
        // against its column, so the enumerators are converted to int first. A maxValue of -1.0
        // means that no maximum is set.
        const int dec = FormatRule::Decimal, pct = FormatRule::Percentage, str = FormatRule::String;
        QTest::newRow("Generic Result") << "Generic"
                                        << "Result" << dec << 2 << true << -1.0;
        QTest::newRow("Generic Recovery") << "Generic"
                                          << "Recovery" << pct << 1 << false << -1.0;
        QTest::newRow("Generic Count has no rule") << "Generic"
                                                   << "Count" << dec << 2 << false << -1.0;
        QTest::newRow("Generic Dilution Factor") << "Generic"
                                                 << "Dilution Factor" << dec << 2 << false << 100000.0;
        QTest::newRow("Generic Well") << "Generic"
                                      << "Well" << str << 0 << false << -1.0;
        QTest::newRow("Generic Sample ID") << "Generic"
                                           << "Sample ID" << str << 0 << false << -1.0;
        QTest::newRow("Generic Relative Potency") << "Generic"
                                                  << "Relative Potency" << dec << 3 << false << -1.0;
        QTest::newRow("Generic LoD") << "Generic"
                                     << "LoD" << dec << 2 << true << -1.0;
        QTest::newRow("Generic Noise has no rule") << "Generic"
                                                   << "Noise" << dec << 2 << false << -1.0;
        QTest::newRow("Luminex Count") << "Luminex"
                                       << "Count" << dec << 0 << false << -1.0;
        QTest::newRow("Luminex MFI CV") << "Luminex"
                                        << "MFI CV" << pct << 1 << false << -1.0;
        QTest::newRow("Luminex Result") << "Luminex"
                                        << "Result" << dec << 2 << true << -1.0;
        QTest::newRow("RovurIRI Result") << "RovurIRI"
                                         << "Result" << dec << 3 << true << -1.0;
        // The source's own entry replaces both the precision and the maximum of the general one: 3
        // and 1000 instead of 2 and 100000.
        QTest::newRow("RovurIRI Dilution Factor") << "RovurIRI"
                                                  << "Dilution Factor" << dec << 3 << false << 1000.0;
        QTest::newRow("RovurIRI Noise") << "RovurIRI"
                                        << "Noise" << dec << 3 << false << -1.0;
        QTest::newRow("RovurIRI Focus Peaks") << "RovurIRI"
                                              << "Focus Peaks" << dec << 0 << false << -1.0;
        QTest::newRow("RovurIRI Scan Time") << "RovurIRI"
                                            << "Scan Time (sec)" << dec << 2 << false << -1.0;
        QTest::newRow("RovurIRI Start Time")
            << "RovurIRI"
            << "Start Time" << int(FormatRule::DateTime) << 0 << false << -1.0;
        // Loading a source lays its overrides over the defaults, so a column it does not override
        // keeps the general rule, here percentage with precision 1.
        QTest::newRow("RovurIRI Recovery kept") << "RovurIRI"
                                                << "Recovery" << pct << 1 << false << -1.0;
        // The precision 0 rule for Count belongs to Luminex. Another source must not pick it up
        // and falls back to the built-in default.
        QTest::newRow("RovurIRI Count has no rule") << "RovurIRI"
                                                    << "Count" << dec << 2 << false << -1.0;
        // An unknown source is no error: the load succeeds and leaves just the defaults, so Result
        // matches the Generic row.
        QTest::newRow("unknown source") << "Other"
                                        << "Result" << dec << 2 << true << -1.0;
    }
    void rulesPerSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, column);
        QFETCH(int, format);
        QFETCH(int, precision);
        QFETCH(bool, unitized);
        QFETCH(double, maxValue);
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, source));
        const FormatRule rule = formatter.ruleFor(column, -1);
        QCOMPARE(int(rule.format()), format);
        QCOMPARE(rule.precision(), precision);
        // None of the rows sets a second precision apart from the first, so both must agree.
        QCOMPARE(rule.precision2(), precision);
        QCOMPARE(rule.isUnitized(), unitized);
        QCOMPARE(rule.maxValue(), maxValue);
        QCOMPARE(rule.maxLength(), -1);
    }

    void scanModeIsAnEnumeration()
    {
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("RovurIRI")));
        const FormatRule rule = formatter.ruleFor(QStringLiteral("Scan Mode"));
        QCOMPARE(rule.format(), FormatRule::Enum);
        QCOMPARE(rule.formatValues(), (QStringList { "Standard", "Extended" }));
        // The value is used as a zero-based index into the list, so 1 gives the second name.
        QCOMPARE(rule.format(1), QStringLiteral("Extended"));
        // A rule file entry without values still has one empty value.
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result")).formatValues(), QStringList { QString() });
    }

    void analytePrecision()
    {
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("Generic")));
        // The precision is set for analyte 5 alone, and not for all of its columns: Result and
        // LLoQ follow it, while Response stays at 2 and Recovery stays a percentage. Analyte 6 and
        // the id -1 still see 2. With 4 decimals, 1.23456 is shown as 1.2346.
        formatter.setAnalytePrecision(5, 4);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), 5).precision(), 4);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), 5).precision2(), 4);
        QCOMPARE(formatter.ruleFor(QStringLiteral("LLoQ"), 5).precision(), 4);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Response"), 5).precision(), 2);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Recovery"), 5).format(), FormatRule::Percentage);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), 6).precision(), 2);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), -1).precision(), 2);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), 5).format(1.23456), QStringLiteral("1.2346"));

        // A second change starts from the analyte's own rules.
        formatter.setAnalytePrecision(5, 1);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Expected"), 5).precision(), 1);

        // Rules loaded later are not seen through an analyte's copy.
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("Luminex")));
        QCOMPARE(formatter.ruleFor(QStringLiteral("Count"), -1).precision(), 0);
        // The copy for analyte 5 was taken while only the Generic rules were loaded. They have no
        // Count, so it still gives the default 2, while the general lookup above already gives the
        // Luminex 0.
        QCOMPARE(formatter.ruleFor(QStringLiteral("Count"), 5).precision(), 2);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result"), 5).precision(), 1);
    }

    void loadsMergeAndNeverRemove()
    {
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("RovurIRI")));
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("Generic")));
        // Both sources define Result, so the second load brings 3 back to 2. Noise is known to
        // RovurIRI only, and its 3 survives the Generic load.
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result")).precision(), 2);
        QCOMPARE(formatter.ruleFor(QStringLiteral("Noise")).precision(), 3);
    }

    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("warning");
        QTest::newRow("truncated") << QByteArray(R"({"defaults": [{"name": "Result", "precision": 5)")
                                   << "Error parsing number format file, offset \\d+ error .+";
        QTest::newRow("not json") << QByteArray("\x89PNG\r\n")
                                  << "Error parsing number format file, offset .*";
        // This is valid JSON, but the loader needs an object at the root, so it has to be refused
        // like a syntax error.
        QTest::newRow("array root") << QByteArray(R"([{"name": "Result", "precision": 5}])")
                                    << "Error parsing number format file.*";
    }
    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(rulesResource, QStringLiteral("RovurIRI")));
        // The expected warning must be registered before the call that emits it. QTest also fails
        // the slot if the message never comes, so this checks the text too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!formatter.loadRulesFromJsonFile(
            writeFile(dir, QStringLiteral("bad.json"), content), QStringLiteral("RovurIRI")));
        // The bad contents that name Result give it precision 5, so reading the earlier 3 shows
        // that nothing was applied halfway.
        QCOMPARE(formatter.ruleFor(QStringLiteral("Result")).precision(), 3);
    }

    void missingFile()
    {
        NumberFormatter formatter;
        const QString path = QStringLiteral("/no/such/rules.json");
        // A plain string has to match the whole message, so the path must be part of it.
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Couldn't open number format file at ") + path));
        QVERIFY(!formatter.loadRulesFromJsonFile(path, QStringLiteral("Generic")));
        // With the rules loaded, Recovery would be a percentage. Decimal shows that the formatter
        // is still empty.
        QCOMPARE(formatter.ruleFor(QStringLiteral("Recovery")).format(), FormatRule::Decimal);
    }

    void laterEntriesReplaceEarlierOnes()
    {
        QTemporaryDir dir;
        // Each entry covers one case. The second "A" replaces the first, the entry without a name
        // is stored under the empty name, and wellLocation is read as the String format. The
        // sources "X" and "x" differ in case only: if both matched, the later one would turn B
        // into a decimal.
        const QString path = writeFile(dir, QStringLiteral("rules.json"), R"({
            "defaults": [{"name": "A", "format": "percentage", "precision": 1},
                         {"name": "A", "format": "decimal", "precision": 4, "maxValue": 9.5},
                         {"format": "wellLocation"}],
            "overrides": [{"source": "X", "columns": [{"name": "B", "format": "enum", "values": "p,,q"}]},
                          {"source": "x", "columns": [{"name": "B", "format": "decimal"}]}]
        })");
        NumberFormatter formatter;
        QVERIFY(formatter.loadRulesFromJsonFile(path, QStringLiteral("X")));
        QCOMPARE(formatter.ruleFor(QStringLiteral("A")).precision(), 4);
        QCOMPARE(formatter.ruleFor(QStringLiteral("A")).maxValue(), 9.5);
        QCOMPARE(formatter.ruleFor(QString()).format(), FormatRule::String);
        // Empty parts of "p,,q" are kept. Dropping them would move q from index 2 to 1 and shift
        // the meaning of stored numbers.
        QCOMPARE(formatter.ruleFor(QStringLiteral("B")).formatValues(), (QStringList { "p", "", "q" }));
        QCOMPARE(formatter.ruleFor(QStringLiteral("B")).format(2), QStringLiteral("q"));
    }
};

QTEST_MAIN(TestNumberFormatter)
#include "tst_numberformatter.moc"
