#include "CCurveFit.h"

#include <QTest>

class TestCCurveFit : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void unknownTexts_data();
    void unknownTexts();
    void offeredOptions();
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
    QCOMPARE(CCurveFit::curveFitEnumToString(fit), text);
    QCOMPARE(int(CCurveFit::curveFitStringToEnum(text)), option);
    QCOMPARE(CCurveFit::weightingText(fit), weighting);
}

void TestCCurveFit::unknownTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case") << "robust 4pl";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "4PL ";
}

void TestCCurveFit::unknownTexts()
{
    QFETCH(QString, text);
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Unknown fit string: " + text));
    QCOMPARE(CCurveFit::curveFitStringToEnum(text), CCurveFit::TwoComponent4PL);
}

void TestCCurveFit::offeredOptions()
{
    const QList<CCurveFit::FitOption> offered = CCurveFit::availableFitOptions();
    QCOMPARE(offered,
        (QList<CCurveFit::FitOption> { CCurveFit::FourPL, CCurveFit::FivePL, CCurveFit::Robust4PL,
            CCurveFit::Robust5PL, CCurveFit::Linear, CCurveFit::CubicSpline }));
    QVERIFY(!offered.contains(CCurveFit::TwoComponent4PL));
    QVERIFY(!offered.contains(CCurveFit::TwoComponent5PL));
}

QTEST_GUILESS_MAIN(TestCCurveFit)
#include "tst_ccurvefit.moc"
