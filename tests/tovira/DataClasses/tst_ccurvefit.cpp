/*
 * Checks the static lookups of CCurveFit: option to text and back, weighting, engine type,
 * equation form and the lists of options. Options travel through the tables as plain ints, because
 * some rows hold numbers that are no option, and the test bodies cast them to FitOption just
 * before use. A slot ending in _data fills the rows for the slot it is named after, which Qt Test
 * then runs once per row. Two ways from text to option are kept apart: curveFitStringToEnum warns
 * and falls back, while fitOptionNamed reports failure and leaves its output alone.
 */
#include "CCurveFit.h"

#include <QRegularExpression>
#include <QTest>

#include <climits>

class TestCCurveFit : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void unknownTexts_data();
    void unknownTexts();
    void offeredOptions();
    void defaultFit();
    void descriptions_data();
    void descriptions();
    void validValues_data();
    void validValues();
    void namedOptions_data();
    void namedOptions();
};

void TestCCurveFit::texts_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("weighting");
    QTest::newRow("4PL") << 0 << "4PL"
                         << "1/y^2";
    QTest::newRow("5PL") << 1 << "5PL"
                         << "1/y^2";
    QTest::newRow("2C 4PL") << 2 << "2C 4PL"
                            << "1/y^2";
    QTest::newRow("2C 5PL") << 3 << "2C 5PL"
                            << "1/y^2";
    // The robust pair is numbered the other way round from the plain one: 4PL is 0 and 5PL is 1,
    // but Robust 5PL is 4 and Robust 4PL is 5. These two rows are also the ones weighted by
    // 1/median.
    QTest::newRow("Robust 5PL is 4") << 4 << "Robust 5PL"
                                     << "1/median";
    QTest::newRow("Robust 4PL is 5") << 5 << "Robust 4PL"
                                     << "1/median";
    QTest::newRow("Linear") << 6 << "Linear"
                            << "1/y^2";
    QTest::newRow("Cubic Spline") << 7 << "Cubic Spline"
                                  << "1/y^2";
}

void TestCCurveFit::texts()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(QString, weighting);
    const auto fit = static_cast<CCurveFit::FitOption>(option);
    // Both directions are checked in one row, so a text must belong to a single option: 4 gives
    // "Robust 5PL", and that text must give 4 again.
    QCOMPARE(CCurveFit::curveFitEnumToString(fit), text);
    QCOMPARE(int(CCurveFit::curveFitStringToEnum(text)), option);
    QCOMPARE(CCurveFit::weightingText(fit), weighting);
}

void TestCCurveFit::unknownTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case") << "robust 4pl";
    QTest::newRow("empty") << "";
    // The match is exact: the trailing blank is not trimmed, so this is not taken for 4PL.
    QTest::newRow("trailing blank") << "4PL ";
}

void TestCCurveFit::unknownTexts()
{
    QFETCH(QString, text);
    // Has to come before the call that warns. Qt Test also fails the row if the announced message
    // never arrives, so the wording of the warning is part of the check.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Unknown fit string: " + text));
    QCOMPARE(CCurveFit::curveFitStringToEnum(text), CCurveFit::TwoComponent4PL);
}

void TestCCurveFit::offeredOptions()
{
    const QList<CCurveFit::FitOption> offered = CCurveFit::availableFitOptions();
    // List equality includes the order. Robust 4PL (5) stands before Robust 5PL (4), so the
    // offered list does not follow the numbers.
    QCOMPARE(offered,
        (QList<CCurveFit::FitOption> { CCurveFit::FourPL, CCurveFit::FivePL, CCurveFit::Robust4PL,
            CCurveFit::Robust5PL, CCurveFit::Linear, CCurveFit::CubicSpline }));
    QVERIFY(!offered.contains(CCurveFit::TwoComponent4PL));
    QVERIFY(!offered.contains(CCurveFit::TwoComponent5PL));
}

void TestCCurveFit::defaultFit()
{
    // Named on its own: the first offered option is an accident of the list's order.
    QCOMPARE(CCurveFit::defaultFitOption(), CCurveFit::FourPL);
    QVERIFY(CCurveFit::availableFitOptions().contains(CCurveFit::defaultFitOption()));
}

void TestCCurveFit::descriptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("engineType"); // of a non-competitive curve
    QTest::addColumn<int>("form");
    using Form = CCurveFit::EquationForm;
    QTest::newRow("4PL") << 0 << 4 << int(Form::FourParameterLogistic);
    QTest::newRow("5PL") << 1 << 5 << int(Form::FiveParameterLogistic);
    QTest::newRow("2C 4PL") << 2 << 6 << int(Form::FourParameterLogistic);
    QTest::newRow("2C 5PL") << 3 << 8 << int(Form::FiveParameterLogistic);
    QTest::newRow("Robust 5PL") << 4 << 10 << int(Form::FiveParameterLogistic);
    QTest::newRow("Robust 4PL") << 5 << 9 << int(Form::FourParameterLogistic);
    QTest::newRow("Linear") << 6 << 2 << int(Form::Line);
    QTest::newRow("Cubic Spline") << 7 << 3 << int(Form::SplineKnots);
    // For a number that is no option the engine type falls back to 4, the same as for 4PL. Only
    // the form None tells the two cases apart.
    QTest::newRow("no such option") << 8 << 4 << int(Form::None);
    QTest::newRow("negative") << -1 << 4 << int(Form::None);
}

void TestCCurveFit::descriptions()
{
    QFETCH(int, option);
    QFETCH(int, engineType);
    QFETCH(int, form);
    const auto fit = static_cast<CCurveFit::FitOption>(option);
    QCOMPARE(int(CCurveFit::engineType(fit)), engineType);
    QCOMPARE(int(CCurveFit::equationForm(fit)), form);
    // fitOptions holds each real option exactly once, including the two-component ones that
    // availableFitOptions leaves out. For 8 and -1 the form is None, so the expected count is 0.
    QCOMPARE(CCurveFit::fitOptions().count(fit), form == int(CCurveFit::EquationForm::None) ? 0 : 1);
}

void TestCCurveFit::validValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");
    // The valid numbers are the closed range 0 to 7; the rows after the loop probe both neighbours
    // and the limits of int.
    for (int value = 0; value <= 7; ++value)
        QTest::newRow(qPrintable(QString::number(value))) << value << true;
    QTest::newRow("8") << 8 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("smallest int") << INT_MIN << false;
    QTest::newRow("largest int") << INT_MAX << false;
}

void TestCCurveFit::validValues()
{
    QFETCH(int, value);
    QFETCH(bool, valid);
    QCOMPARE(CCurveFit::isFitOption(value), valid);
    // An invalid number gives an empty text, not a fallback, so this must agree with isFitOption:
    // 7 has a text, 8 has none.
    QCOMPARE(CCurveFit::curveFitEnumToString(static_cast<CCurveFit::FitOption>(value)).isEmpty(), !valid);
}

void TestCCurveFit::namedOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("option"); // -1: not a name
    QTest::newRow("4PL") << "4PL" << 0;
    QTest::newRow("2C 5PL") << "2C 5PL" << 3;
    QTest::newRow("Robust 5PL") << "Robust 5PL" << 4;
    QTest::newRow("Cubic Spline") << "Cubic Spline" << 7;
    QTest::newRow("lower case") << "robust 4pl" << -1;
    QTest::newRow("empty") << "" << -1;
    // The number of an option is not one of its names, although 0 stands for 4PL elsewhere.
    QTest::newRow("number") << "0" << -1;
}

// Unlike curveFitStringToEnum, an unknown text is refused without a warning and without a fallback.
void TestCCurveFit::namedOptions()
{
    QFETCH(QString, text);
    QFETCH(int, option);
    // The pattern matches a warning with at least one character, so from here on a warning fails
    // the row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Linear (6) serves as a marker. No row expects it, so finding it unchanged after a refusal
    // proves that the output was not written.
    CCurveFit::FitOption found = CCurveFit::Linear;
    QCOMPARE(CCurveFit::fitOptionNamed(text, &found), option >= 0);
    QCOMPARE(int(found), option >= 0 ? option : int(CCurveFit::Linear));
    // A null output pointer is allowed and only asks whether the text is a name.
    QCOMPARE(CCurveFit::fitOptionNamed(text, nullptr), option >= 0);
}

QTEST_GUILESS_MAIN(TestCCurveFit)
#include "tst_ccurvefit.moc"
