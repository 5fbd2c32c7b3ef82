// The curve-type table against the engine's documented types: the model class of each type, the fits
// that create it, its settings and the choices the engine reads from it; and both fits refusing
// exactly the types they do not serve.

#include "CurveFit4PL.h"
#include "CurveFit5PL.h"
#include "CurveFit5PLStdFormula.h"
#include "CurveFitCIALogistic.h"
#include "CurveFitCIARobustLogistic.h"
#include "CurveFitCubicSpline.h"
#include "CurveFitLinear.h"
#include "CurveFitRobust4PL.h"
#include "CurveFitRobust5PL.h"
#include "CurveFitUni4PL.h"
#include "CurveFitUni5PL.h"
#include "CurveModelFactory.h"
#include "FitFixture.h"
#include "QuantitativeAnalysis.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

using namespace FitFixture;

namespace {

// Falling standards from the highest concentration down, for the competitive fit.
StandardSet fallingSet()
{
    // Starts at 20000 for x = 0, passes 10020 at x = 60 and approaches 40. The exponent is
    // positive and the power sits in the denominator, so the blank evaluates without a special
    // case.
    return makeSet(eightGroupsWithBlank(), 2,
        [](double x) { return 40.0 + (20000.0 - 40.0) / (1.0 + std::pow(x / 60.0, 1.2)); });
}

} // namespace

// One engine serves all rows of servedTypes, so its curves and last failure carry over from row to
// row. The other tests ask only the type table and the model factory, and do not touch it.
class TestCurveTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void noSuchType_data();
    void noSuchType();
    void servedTypes_data();
    void servedTypes();

private:
    QuantitativeAnalysis m_qa;
    QuantitativeAnalysisParams m_params;
};

void TestCurveTypes::initTestCase()
{
    QVERIFY(m_qa.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_params, false));
}

void TestCurveTypes::rows_data()
{
    // The types are written as plain numbers, not enumeration names, so renumbering the
    // enumeration would make rows fail.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("model"); // typeid name of the model class
    QTest::addColumn<bool>("single"); // created by fitStandardCurve
    QTest::addColumn<bool>("competitive"); // created by fitStandardCurveCIA
    QTest::addColumn<int>("parameters"); // of the residual standard deviation
    QTest::addColumn<bool>("ec50Asymmetry"); // corrects the curve slope
    QTest::addColumn<int>("weightingPower");
    QTest::addColumn<double>("toleranceDivisor");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("competitiveType"); // the type a competitive curve of this one is fitted as

    // The forms are turned into int to fit an ordinary test column, and rows() converts the
    // table's value the same way.
    const int line = int(CurveForm::Line), spline = int(CurveForm::Spline),
              logistic = int(CurveForm::Logistic), twoComponent = int(CurveForm::TwoComponentLogistic);
    QTest::newRow("2 linear") << 2 << QByteArray(typeid(CurveFitLinear).name()) << true << true << 4 << false
                              << 2 << 1.0 << line << 2;
    QTest::newRow("3 cubic spline") << 3 << QByteArray(typeid(CurveFitCubicSpline).name()) << true << true
                                    << 4 << false << 2 << 1.0 << spline << 3;
    // The last column differs from the type only for 4, 5, 9 and 10, which become 16, 17, 18 and
    // 19. The two-component and standard-form types keep their own number, although the
    // competitive fit does not take them.
    QTest::newRow("4 4PL") << 4 << QByteArray(typeid(CurveFitUni4PL).name()) << true << false << 4 << false
                           << 2 << 1.0 << logistic << 16;
    // The divisor is 100 for types 5, 10 and 15 only; the two-component and competitive
    // five-parameter types stay at 1.
    QTest::newRow("5 5PL") << 5 << QByteArray(typeid(CurveFitUni5PL).name()) << true << false << 5 << true
                           << 2 << 100.0 << logistic << 17;
    QTest::newRow("6 two-component 4PL") << 6 << QByteArray(typeid(CurveFit4PL).name()) << true << false << 4
                                         << false << 2 << 1.0 << twoComponent << 6;
    QTest::newRow("8 two-component 5PL") << 8 << QByteArray(typeid(CurveFit5PL).name()) << true << false << 5
                                         << true << 2 << 1.0 << twoComponent << 8;
    // Weighting power 1 belongs to the four robust types, 9, 10, 18 and 19; all others use 2.
    QTest::newRow("9 robust 4PL") << 9 << QByteArray(typeid(CurveFitRobust4PL).name()) << true << false << 4
                                  << false << 1 << 1.0 << logistic << 18;
    QTest::newRow("10 robust 5PL") << 10 << QByteArray(typeid(CurveFitRobust5PL).name()) << true << false << 5
                                   << true << 1 << 100.0 << logistic << 19;
    // Types 14 and 15 share one model class, as do 16 with 17 and 18 with 19. The class name
    // cannot tell such a pair apart, but the parameter count does. Five parameters do not imply
    // the slope correction either: 15, 17 and 19 go without it.
    QTest::newRow("14 standard-form 4PL") << 14 << QByteArray(typeid(CurveFit5PLStdFormula).name()) << true
                                          << false << 4 << false << 2 << 1.0 << logistic << 14;
    QTest::newRow("15 standard-form 5PL") << 15 << QByteArray(typeid(CurveFit5PLStdFormula).name()) << true
                                          << false << 5 << false << 2 << 100.0 << logistic << 15;
    QTest::newRow("16 competitive 4PL") << 16 << QByteArray(typeid(CurveFitCIALogistic).name()) << false
                                        << true << 4 << false << 2 << 1.0 << logistic << 16;
    QTest::newRow("17 competitive 5PL") << 17 << QByteArray(typeid(CurveFitCIALogistic).name()) << false
                                        << true << 5 << false << 2 << 1.0 << logistic << 17;
    QTest::newRow("18 competitive robust 4PL") << 18 << QByteArray(typeid(CurveFitCIARobustLogistic).name())
                                               << false << true << 4 << false << 1 << 1.0 << logistic << 18;
    QTest::newRow("19 competitive robust 5PL") << 19 << QByteArray(typeid(CurveFitCIARobustLogistic).name())
                                               << false << true << 5 << false << 1 << 1.0 << logistic << 19;
}

void TestCurveTypes::rows()
{
    QFETCH(int, type);
    QFETCH(QByteArray, model);
    QFETCH(bool, single);
    QFETCH(bool, competitive);
    QFETCH(int, parameters);
    QFETCH(bool, ec50Asymmetry);
    QFETCH(int, weightingPower);
    QFETCH(double, toleranceDivisor);
    QFETCH(int, form);
    QFETCH(int, competitiveType);

    const CurveTypeTraits& row = curveTypeTraits(type);
    QCOMPARE(int(row.type), type);
    QCOMPARE(row.isFittedBy(SingleFit), single);
    QCOMPARE(row.isFittedBy(CompetitiveFit), competitive);
    QCOMPARE(row.parameters, parameters);
    QCOMPARE(row.isFiveParameter(), parameters == 5);
    QCOMPARE(row.ec50Asymmetry, ec50Asymmetry);
    QCOMPARE(row.weightingPower, weightingPower);
    QCOMPARE(row.toleranceDivisor, toleranceDivisor);
    QCOMPARE(int(row.form), form);
    // A two-component curve counts as logistic too; only the line and the spline do not.
    QCOMPARE(row.isLogistic(), form != int(CurveForm::Line) && form != int(CurveForm::Spline));
    QCOMPARE(int(competitiveCurveType(SCTypes(type))), competitiveType);

    // The factory hands over a new object, which the unique_ptr deletes at the end of the row.
    const std::unique_ptr<CurveFit> curve = createCurveModel(SCTypes(type));
    QVERIFY(curve);
    // Dereferencing matters: typeid of the object gives the class actually created, whereas typeid
    // of the pointer would give CurveFit for every type.
    QCOMPARE(QByteArray(typeid(*curve).name()), model);
    // With exactly one row per type, the lookup cannot depend on the order of the table.
    QCOMPARE(std::count_if(std::begin(curveTypeTable), std::end(curveTypeTable),
                 [type](const CurveTypeTraits& r) { return r.type == type; }),
        1);
}

void TestCurveTypes::noSuchType_data()
{
    QTest::addColumn<int>("type");
    // The gaps between the types in use, and values beyond both ends.
    for (int type : { -1, 0, 1, 7, 11, 12, 13, 20, 255 })
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestCurveTypes::noSuchType()
{
    QFETCH(int, type);
    // An unknown type still yields a usable row, one that belongs to neither fit, so callers can
    // read settings from it without checking first.
    const CurveTypeTraits& row = curveTypeTraits(type);
    QVERIFY(!row.isFittedBy(SingleFit));
    QVERIFY(!row.isFittedBy(CompetitiveFit));
    // The common choices: no tolerance division, weights by the square, four parameters.
    QCOMPARE(row.weightingPower, 2);
    QCOMPARE(row.toleranceDivisor, 1.0);
    QCOMPARE(row.parameters, 4);
    QVERIFY(!row.ec50Asymmetry);
    // Only the values the enumeration can hold may become an SCTypes.
    if (type >= 0 && type < curveTypeValues) {
        // A type without a competitive counterpart maps to itself, and the factory answers an
        // unknown one with a null pointer.
        QCOMPARE(int(competitiveCurveType(SCTypes(type))), type);
        QVERIFY(!createCurveModel(SCTypes(type)));
    }
}

void TestCurveTypes::servedTypes_data()
{
    QTest::addColumn<int>("type");
    // Runs through every type in use, the gaps between them and one value past the last.
    for (int type = 0; type <= 20; ++type)
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

// Each fit takes the types of its own list and refuses every other value as a curve type.
void TestCurveTypes::servedTypes()
{
    QFETCH(int, type);
    // The line and the spline are the only types both fits take. The lists repeat what the two
    // columns of rows_data() say, but here the fits themselves are asked.
    const QList<int> single { 2, 3, 4, 5, 6, 8, 9, 10, 14, 15 };
    const QList<int> competitive { 2, 3, 16, 17, 18, 19 };

    const StandardSet rising = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    const int fitted = fit(m_qa, QStringLiteral("single"), rising, SCTypes(type)).result;
    // An equivalence, checked both ways: -2 must appear for each type outside the list and for
    // none inside it. Any other result counts as the type being taken, whether or not the fit
    // succeeds.
    QCOMPARE(fitted == -2, !single.contains(type));
    // Must be read before the competitive fit below, because the engine reports only its latest
    // failure.
    QCOMPARE(m_qa.lastFitFailure() == FitFailureCurveType, !single.contains(type));

    // Each fit gets standards running in its own direction, rising for the single fit and falling
    // for the competitive one.
    const StandardSet falling = fallingSet();
    QList<double> fittedConcs, cvs, recoveries;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    const int fittedCompetitive
        = m_qa.fitStandardCurveCIA(QStringLiteral("competitive"), falling.DEs, falling.concs, falling.reps,
            SCTypes(type), 50, fittedConcs, points, rSquared, lloq, slope, lod, cvs, recoveries);
    QCOMPARE(fittedCompetitive == -2, !competitive.contains(type));
    QCOMPARE(m_qa.lastFitFailure() == FitFailureCurveType, !competitive.contains(type));
}

QTEST_GUILESS_MAIN(TestCurveTypes)
#include "tst_curvetypes.moc"
