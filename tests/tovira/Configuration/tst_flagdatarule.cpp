/*
 * Checks a rule that compares a value with a limit through one of six codes, 0 to 5, each with its
 * own words and symbol. Qt Test runs a slot such as codes once for each row that codes_data adds,
 * and QFETCH picks the columns by name. The stream tests set the bytes a rule writes against bytes
 * built by hand, and read stored bytes back into existing rules. The tests share no state beyond
 * the type registered in initTestCase, so their order does not matter.
 */
#include "FlagDataRule.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

#include <limits>

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The stored form written by hand: Qt 5.6 stream, parameter, code, limit, active.
QByteArray storedForm(const QString& parameter, qint32 code, double limit, bool active)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Without a fixed version the stream takes the default of the Qt in use, and the reference
    // bytes could then change with the library.
    out.setVersion(QDataStream::Qt_5_6);
    out << parameter << code << limit << active;
    return bytes;
}

} // namespace

class TestFlagDataRule : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots. Reading a custom type out of a streamed QVariant
    // looks it up by its registered name, which callersStreamVersionIsKept relies on.
    void initTestCase() { qRegisterMetaType<FlagDataRule>("FlagDataRule"); }

    void defaults()
    {
        const FlagDataRule rule;
        QCOMPARE(rule.parameter(), QStringLiteral("Recovery"));
        QCOMPARE(rule.rule(), 0);
        QCOMPARE(rule.ruleWords(), QStringLiteral("less than"));
        QCOMPARE(rule.ruleSymbol(), QStringLiteral("<"));
        QCOMPARE(rule.limit(), 0.7);
        QVERIFY(rule.isActive());
    }

    void codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("0") << 0 << "less than"
                           << "<";
        QTest::newRow("1") << 1 << "less than or equal to"
                           << "<=";
        QTest::newRow("2") << 2 << "greater than"
                           << ">";
        QTest::newRow("3") << 3 << "greater than or equal to"
                           << ">=";
        QTest::newRow("4") << 4 << "equal to"
                           << "=";
        // U+2260 is the not-equal sign; giving its code point keeps the expected text independent
        // of the source file's encoding.
        QTest::newRow("5") << 5 << "does not equal" << QString(QChar(0x2260));
    }
    void codes()
    {
        QFETCH(int, code);
        QFETCH(QString, words);
        QFETCH(QString, symbol);
        FlagDataRule rule;
        rule.setRule(code);
        QCOMPARE(rule.rule(), code);
        QCOMPARE(rule.ruleWords(), words);
        QCOMPARE(rule.ruleSymbol(), symbol);
        // The reverse direction, from symbol to code. A new rule starts at code 0, so rows 1 to 5
        // pass only if the symbol really changes the code.
        FlagDataRule bySymbol;
        bySymbol.setRuleSymbol(symbol);
        QCOMPARE(bySymbol.rule(), code);
        QCOMPARE(bySymbol.ruleWords(), words);
    }

    void codeOutOfRangeChangesNothing()
    {
        // Starts at 2 rather than the default 0, so falling back to the default would be noticed
        // as well. The codes 6 and -1 lie just outside the valid range on either side.
        FlagDataRule rule(QStringLiteral("Count"), 2, 35);
        rule.setRule(6);
        rule.setRule(-1);
        QCOMPARE(rule.rule(), 2);
        QCOMPARE(rule.ruleSymbol(), QStringLiteral(">"));
    }

    void matches_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("< at limit") << 0 << 0.7 << 0.7 << false;
        QTest::newRow("< below") << 0 << 0.7 << 0.69999 << true;
        // Under IEEE rules a comparison with NaN is false, except for "not equal", which is true.
        // A NaN value therefore matches code 5 alone, as the last row expects.
        QTest::newRow("< nan") << 0 << 0.7 << notANumber << false;
        QTest::newRow("<= at limit") << 1 << 0.7 << 0.7 << true;
        QTest::newRow("<= nan") << 1 << 0.7 << notANumber << false;
        QTest::newRow("> above") << 2 << 1.3 << 1.31 << true;
        QTest::newRow("> at limit") << 2 << 1.3 << 1.3 << false;
        QTest::newRow("> nan") << 2 << 1.3 << notANumber << false;
        QTest::newRow(">= at limit") << 3 << 1.3 << 1.3 << true;
        QTest::newRow("= exact") << 4 << 5.0 << 5.0 << true;
        // Doubles near 5 lie about 1e-15 apart, so 5.0 + 1e-12 is a different number and code 4
        // must reject it. Matching has no tolerance, unlike operator== between two rules.
        QTest::newRow("= nearly") << 4 << 5.0 << 5.0 + 1e-12 << false;
        QTest::newRow("= nan") << 4 << 5.0 << notANumber << false;
        QTest::newRow("!= other") << 5 << 5.0 << 4.0 << true;
        QTest::newRow("!= same") << 5 << 5.0 << 5.0 << false;
        QTest::newRow("!= nan") << 5 << 5.0 << notANumber << true;
    }
    void matches()
    {
        QFETCH(int, code);
        QFETCH(double, limit);
        QFETCH(double, value);
        QFETCH(bool, expected);
        const FlagDataRule rule(QStringLiteral("Recovery"), code, limit);
        QCOMPARE(rule.matches(value), expected);
    }

    void unknownSymbolMeansNotEqual()
    {
        // Begins at code 0, so the change to 5 is visible. The unknown text is kept for display
        // while the words and the comparison follow the code: 4.0 differs from 5 and matches, 5.0
        // does not.
        FlagDataRule rule(QStringLiteral("Noise"), 0, 5);
        rule.setRuleSymbol(QStringLiteral("<>"));
        QCOMPARE(rule.rule(), 5);
        QCOMPARE(rule.ruleSymbol(), QStringLiteral("<>"));
        QCOMPARE(rule.ruleWords(), QStringLiteral("does not equal"));
        QVERIFY(rule.matches(4.0));
        QVERIFY(!rule.matches(5.0));
    }

    void equality_data()
    {
        QTest::addColumn<FlagDataRule>("a");
        QTest::addColumn<FlagDataRule>("b");
        QTest::addColumn<bool>("equal");
        // Both rules of this row have code 5; "!=" is not the symbol of a code, so it changes the
        // text alone, and equality must ignore that.
        FlagDataRule symbolText(QStringLiteral("Recovery"), 5, 1.0);
        symbolText.setRuleSymbol(QStringLiteral("!="));
        QTest::newRow("symbol text only")
            << FlagDataRule(QStringLiteral("Recovery"), 5, 1.0) << symbolText << true;
        // This row and the next describe a relative tolerance: a gap of 1e-15 beside 1.0 is
        // ignored, while against a limit of 0 even 1e-300 counts as a difference.
        QTest::newRow("limits 1 and 1+1e-15")
            << FlagDataRule(QStringLiteral("Recovery"), 0, 1.0)
            << FlagDataRule(QStringLiteral("Recovery"), 0, 1.0 + 1e-15) << true;
        QTest::newRow("limits 0 and 1e-300") << FlagDataRule(QStringLiteral("Recovery"), 0, 0.0)
                                             << FlagDataRule(QStringLiteral("Recovery"), 0, 1e-300) << false;
        QTest::newRow("parameter case")
            << FlagDataRule(QStringLiteral("Recovery")) << FlagDataRule(QStringLiteral("recovery")) << false;
        QTest::newRow("code") << FlagDataRule(QStringLiteral("Count"), 0, 35)
                              << FlagDataRule(QStringLiteral("Count"), 1, 35) << false;
        QTest::newRow("active") << FlagDataRule(QStringLiteral("Count"), 0, 35, true)
                                << FlagDataRule(QStringLiteral("Count"), 0, 35, false) << false;
    }
    void equality()
    {
        QFETCH(FlagDataRule, a);
        QFETCH(FlagDataRule, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Comparing in both orders guards the symmetry of the operator, which a tolerance scaled
        // by one operand alone could break.
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
    }

    void storedForm_data()
    {
        QTest::addColumn<FlagDataRule>("rule");
        QTest::newRow("count") << FlagDataRule(QStringLiteral("Count"), 0, 35, true);
        QTest::newRow("inactive cv") << FlagDataRule(QStringLiteral("Result CV"), 2, 0.2, false);
        QTest::newRow("not equal") << FlagDataRule(QStringLiteral("Noise"), 5, -1.5, true);
    }
    void storedForm()
    {
        QFETCH(FlagDataRule, rule);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << rule;
        // The leading :: is needed because the slot of the same name hides the helper function
        // inside this class.
        QCOMPARE(bytes, ::storedForm(rule.parameter(), rule.rule(), rule.limit(), rule.isActive()));

        // Every field starts out different from the rows: another parameter, code 3, limit 9.0 and
        // the opposite active flag. A field that the read skips therefore makes the comparison
        // below fail.
        FlagDataRule back(QStringLiteral("Other"), 3, 9.0, !rule.isActive());
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, rule);
        QCOMPARE(back.limit(), rule.limit());
    }

    // Words and symbol are rebuilt from the code, whatever symbol text was set.
    void readBackRebuildsSymbol()
    {
        FlagDataRule rule(QStringLiteral("Recovery"), 0, 0.8);
        rule.setRuleSymbol(QStringLiteral("~"));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << rule;
        FlagDataRule back;
        QDataStream in(bytes);
        in >> back;
        // Setting "~" had already moved the code from 0 to 5, and the stored form carries that
        // code but no symbol text. Reading therefore gives the standard sign for 5 and "~" is
        // lost.
        QCOMPARE(back.rule(), 5);
        QCOMPARE(back.ruleSymbol(), QString(QChar(0x2260)));
        QCOMPARE(back.ruleWords(), QStringLiteral("does not equal"));
    }

    void readCodeOutOfRangeKeepsTheTargetsComparison()
    {
        // Code 9 is outside 0 to 5, so the target keeps its own 3 with the matching ">=", while
        // parameter and limit are still taken from the stream.
        FlagDataRule back(QStringLiteral("x"), 3, 1.0);
        QDataStream in(::storedForm(QStringLiteral("Count"), 9, 35.0, true));
        in >> back;
        QCOMPARE(back.parameter(), QStringLiteral("Count"));
        QCOMPARE(back.rule(), 3);
        QCOMPARE(back.ruleSymbol(), QStringLiteral(">="));
        QCOMPARE(back.limit(), 35.0);
    }

    void callersStreamVersionIsKept()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Differs from the 5.6 version of the stored form, so an operator that switches the
        // version and fails to put it back is caught by the version checks here. The QVariant
        // after the rule also has to be written and read under the caller's version.
        out.setVersion(QDataStream::Qt_6_4);
        out << FlagDataRule() << QVariant::fromValue(FlagDataRule(QStringLiteral("Noise"), 2, 5.0));
        QCOMPARE(out.version(), int(QDataStream::Qt_6_4));

        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_4);
        FlagDataRule first;
        QVariant second;
        in >> first >> second;
        QCOMPARE(in.version(), int(QDataStream::Qt_6_4));
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(second.value<FlagDataRule>(), FlagDataRule(QStringLiteral("Noise"), 2, 5.0));
    }

    void shortStreamReportsAndLeavesZeros()
    {
        // The full form has 27 bytes: 14 for "Count" (a 4-byte length and five 2-byte characters),
        // 4 for the code, 8 for the limit and 1 for the flag. Dropping 5 leaves 22, which ends
        // halfway through the limit, so the parameter is read whole before the stream reports
        // ReadPastEnd.
        const QByteArray full = ::storedForm(QStringLiteral("Count"), 2, 35.0, true);
        QDataStream in(full.left(full.size() - 5));
        FlagDataRule back;
        in >> back;
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
        QCOMPARE(back.parameter(), QStringLiteral("Count"));
    }
};

QTEST_MAIN(TestFlagDataRule)
#include "tst_flagdatarule.moc"
