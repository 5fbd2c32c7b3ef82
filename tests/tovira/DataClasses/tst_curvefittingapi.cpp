/*
 * Tests CurveFittingApi, the bridge between the program's wells and options and the curve engine,
 * with synthetic standards whose true concentrations are known. The usual path is standardPoints,
 * then fit, which gathers all outputs in a Fit, and then estimates made through the id of that
 * curve. Most slots share one bridge, created in initTestCase, and the counter behind the curve
 * ids is shared by all bridges of the process. The test of the first ids therefore has to stay
 * ahead of any other fit. Slots that change settings build a bridge of their own.
 */
#include "CurveFittingApi.h"
#include "CurveFixture.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>

using namespace CurveFixture;

namespace {

// Input of one fit as parallel lists. Responses, concentrations and wells have one entry per
// replicate in the same order, while counts has one entry per level and must add up to the number
// of points. The tables below fill this struct by position, so the order of its fields matters.
struct Points
{
    QList<double> responses;
    QList<double> concentrations;
    QList<unsigned char> counts;
    QList<CWellLocation> wells;
};

// Levels from 1000 down by 3, three replicates each; the last level is a blank when asked.
Points standardPoints(int levels, const std::function<double(double)>& response, bool blank = true)
{
    Points points;
    // Eight levels run 1000, 333.3, 111.1 and so on. The eighth would be about 0.457, but as a
    // blank it is set to 0.
    double x = 1000.0;
    for (int level = 0; level < levels; ++level) {
        const double concentration = blank && level == levels - 1 ? 0.0 : x;
        for (int r = 0; r < 3; ++r) {
            points.concentrations.append(concentration);
            // The three replicates are 0.99, 1.00 and 1.01 times the response, so each level has
            // some spread while its mean stays on the true curve.
            points.responses.append(response(concentration) * (1.0 + 0.01 * (r - 1)));
            points.wells.append(CWellLocation(level, r));
        }
        points.counts.append(3);
        x /= 3.0;
    }
    return points;
}

// Collects the outputs of one fit. The starting values matter: tests for skipped and failed fits
// compare with them to show that nothing was written.
struct Fit
{
    QString id;
    double lloq = -1.0, rSquared = 0.0, slope = -1.0, lod = -1.0, mdd = -1.0;
    QList<double> parameters;
    QList<QPointF> curve, plotted;
    QList<CWellLocation> plottedWells;
    bool competitive = false;
    CurveFitFailure failure = CurveFitFailure::None;
};

Fit fit(CurveFittingApi& api, const Points& p, CCurveFit::FitOption option)
{
    Fit f;
    // A cause left over from before must not survive the call.
    f.failure = CurveFitFailure::Model;
    // The outputs are passed by reference in a fixed order, and several neighbours are plain
    // doubles, so a swapped pair would compile without complaint.
    api.fitStandardCurve(p.responses, p.concentrations, p.counts, option, p.wells, f.id, f.lloq, f.rSquared,
        f.slope, f.lod, f.mdd, f.parameters, f.curve, f.plotted, f.plottedWells, f.competitive, &f.failure);
    return f;
}

CWellData wellIn(CGroupData::GroupType type, int analyte, double response, double expected, double dilution)
{
    // Response, expected concentration and dilution are stored per analyte, so they have to be
    // read with the same analyte number. The group type decides how the bridge treats the well:
    // expected values matter for standards, dilution for unknowns.
    CWellData well;
    CGroupData group(type);
    group.setName(QStringLiteral("G"));
    well.setGroup(group);
    well.setResponse(response, analyte);
    well.setExpectedConcentration(expected, analyte);
    well.setDilutionFactor(dilution, analyte);
    return well;
}

} // namespace

class TestCurveFittingApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<CurveFittingApi> m_api;

private slots:
    void initTestCase()
    {
        // The start-up comes before the bridge is built. If a check in this slot fails, Qt Test
        // runs none of the test slots, so they can use the bridge without testing it.
        startUpLikeTheProgram();
        m_api = std::make_unique<CurveFittingApi>(instrumentConfiguration(), userConfiguration());
        QVERIFY(m_api->isInitialized());
    }

    void cleanupTestCase() { m_api.reset(); }

    // Runs first: the process has drawn no curve id yet.
    void curveIdsCountFromOneHundred()
    {
        const Points points = standardPoints(8, rising);
        QCOMPARE(fit(*m_api, points, CCurveFit::FourPL).id, QStringLiteral("100"));
        // The option is also an output. Starting from Linear shows that the automatic fit replaced
        // it, since Linear is not among the accepted answers.
        CCurveFit::FitOption chosen = CCurveFit::Linear;
        QList<int> outliers;
        m_api->autoFitStandardCurve(points.responses, points.concentrations, points.counts, chosen, outliers);
        QVERIFY(chosen == CCurveFit::FourPL || chosen == CCurveFit::FivePL);
        // The automatic fit has used 101, so the next id is 102. It draws one id, however many
        // models it may try.
        QCOMPARE(fit(*m_api, points, CCurveFit::FourPL).id, QStringLiteral("102"));
        // A second bridge draws from the same counter.
        CurveFittingApi other(instrumentConfiguration(), userConfiguration());
        QCOMPARE(fit(other, points, CCurveFit::FourPL).id, QStringLiteral("103"));
    }

    // The numbers of options and curve types do not run in parallel: option 4 is the robust 5PL
    // and maps to type 10, while option 5 is the robust 4PL and maps to type 9. The competitive
    // flag changes the type only for the plain and robust 4PL and 5PL. An unknown option falls
    // back to 4PL in its normal or competitive form.
    void curveTypeOfOption_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("competitive");
        QTest::addColumn<int>("type");
        QTest::newRow("4PL") << 0 << false << 4;
        QTest::newRow("5PL") << 1 << false << 5;
        QTest::newRow("2C 4PL") << 2 << false << 6;
        QTest::newRow("2C 5PL") << 3 << false << 8;
        QTest::newRow("Robust 5PL") << 4 << false << 10;
        QTest::newRow("Robust 4PL") << 5 << false << 9;
        QTest::newRow("Linear") << 6 << false << 2;
        QTest::newRow("Cubic Spline") << 7 << false << 3;
        QTest::newRow("competitive 4PL") << 0 << true << 16;
        QTest::newRow("competitive 5PL") << 1 << true << 17;
        QTest::newRow("competitive Robust 4PL") << 5 << true << 18;
        QTest::newRow("competitive Robust 5PL") << 4 << true << 19;
        QTest::newRow("competitive Linear") << 6 << true << 2;
        QTest::newRow("competitive 2C 4PL") << 2 << true << 6;
        QTest::newRow("competitive 2C 5PL") << 3 << true << 8;
        QTest::newRow("competitive Cubic Spline") << 7 << true << 3;
        QTest::newRow("unknown option") << 42 << false << 4;
        QTest::newRow("competitive unknown option") << 42 << true << 16;
    }

    void curveTypeOfOption()
    {
        QFETCH(int, option);
        QFETCH(bool, competitive);
        QFETCH(int, type);
        QCOMPARE(int(m_api->scTypeFor(CCurveFit::FitOption(option), competitive)), type);
    }

    void optionOfCurveType()
    {
        QCOMPARE(m_api->fitOptionFor(SCCIALogistic4PL), CCurveFit::FourPL);
        QCOMPARE(m_api->fitOptionFor(SCCIARobustLogistic4PL), CCurveFit::Robust4PL);
        QCOMPARE(m_api->fitOptionFor(SCStdFormula5PL), CCurveFit::FivePL);
        // A type without an option of its own falls back to 4PL and is not reported as an error.
        QCOMPARE(m_api->fitOptionFor(SCTypes(11)), CCurveFit::FourPL);
    }

    // The option the engine's answer stands for, for every curve type it knows and a few it does not.
    void optionOfEveryCurveType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("option");
        // Several types share one option: 4, 14 and 16 all give 0. Whether a curve was competitive
        // is lost on the way back, so it has to be kept apart from the option.
        const QList<std::pair<int, int>> map { { 2, 6 }, { 3, 7 }, { 4, 0 }, { 5, 1 }, { 6, 2 }, { 8, 3 },
            { 9, 5 }, { 10, 4 }, { 14, 0 }, { 15, 1 }, { 16, 0 }, { 17, 1 }, { 18, 5 }, { 19, 4 } };
        for (const auto& [type, option] : map)
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type << option;
        for (int type : { 0, 1, 7, 11, 12, 13, 20 })
            QTest::newRow(qPrintable(QStringLiteral("no type %1").arg(type))) << type << 0;
    }

    void optionOfEveryCurveType()
    {
        QFETCH(int, type);
        QFETCH(int, option);
        QCOMPARE(int(m_api->fitOptionFor(SCTypes(type))), option);
    }

    // The cubic spline has no row because the length of its parameter list depends on the number
    // of segments; skippedFits checks that layout.
    void parameterLayout_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("falling");
        QTest::addColumn<int>("count");
        QTest::newRow("4PL") << 0 << false << 4;
        QTest::newRow("5PL") << 1 << false << 5;
        QTest::newRow("2C 4PL") << 2 << false << 4;
        QTest::newRow("2C 5PL") << 3 << false << 5;
        QTest::newRow("Robust 5PL") << 4 << false << 5;
        QTest::newRow("Robust 4PL") << 5 << false << 4;
        QTest::newRow("Linear") << 6 << false << 4;
        QTest::newRow("competitive 4PL") << 0 << true << 4;
        QTest::newRow("competitive 5PL") << 1 << true << 5;
        QTest::newRow("competitive Robust 5PL") << 4 << true << 5;
        QTest::newRow("competitive Robust 4PL") << 5 << true << 4;
        QTest::newRow("competitive Linear") << 6 << true << 4;
    }

    // Bottom, slope, EC50 and top, and the asymmetry for the five-parameter options only.
    void parameterLayout()
    {
        QFETCH(int, option);
        QFETCH(bool, falling);
        QFETCH(int, count);
        // The qualified name is needed because the local flag of the same name hides the function.
        const Fit f = fit(*m_api, standardPoints(8, falling ? CurveFixture::falling : rising),
            CCurveFit::FitOption(option));
        // The caller passes no competitive flag. The bridge derives it from the standards, and
        // falling ones must set it.
        QCOMPARE(f.competitive, falling);
        QVERIFY(!f.id.isEmpty());
        QCOMPARE(f.parameters.size(), count);
        // A linear fit still returns four values, so that readers can index all curves alike. The
        // two middle places are unused and stay 0.
        if (option == CCurveFit::Linear) {
            QCOMPARE(f.parameters[1], 0.0);
            QCOMPARE(f.parameters[2], 0.0);
        }
    }

    void competitiveDecision_data()
    {
        QTest::addColumn<QList<double>>("responses");
        QTest::addColumn<QList<unsigned char>>("counts");
        QTest::addColumn<bool>("competitive");
        using C = QList<unsigned char>;
        // Missing counts, or fewer responses than the first or last count asks for, give false
        // instead of reading outside the list.
        QTest::newRow("no counts") << QList<double> { 1, 2 } << C {} << false;
        QTest::newRow("no responses") << QList<double> {} << C { 1 } << false;
        QTest::newRow("fewer than the first count") << QList<double> { 1, 2 } << C { 3, 1 } << false;
        QTest::newRow("fewer than the last count") << QList<double> { 1, 2 } << C { 1, 3 } << false;
        // The levels start with the highest concentration. Here the first mean is (9 + 11) / 2 =
        // 10 and the last is (1 + 2) / 2 = 1.5, so the signal grows with concentration. The next
        // row is the reverse: 1.5 against 10 is competitive.
        QTest::newRow("rising") << QList<double> { 9, 11, 5, 1, 2 } << C { 2, 1, 2 } << false;
        QTest::newRow("falling") << QList<double> { 1, 2, 50, 9, 11 } << C { 2, 1, 2 } << true;
        // Both means are 2. The comparison is strict, so a tie counts as not competitive.
        QTest::newRow("equal means") << QList<double> { 1, 3, 2, 2 } << C { 2, 2 } << false;
        // Only the first and last levels count, whatever lies between.
        QTest::newRow("middle ignored") << QList<double> { 1, 1000, 2 } << C { 1, 1, 1 } << true;
    }

    void competitiveDecision()
    {
        QFETCH(QList<double>, responses);
        QFETCH(QList<unsigned char>, counts);
        QFETCH(bool, competitive);
        QCOMPARE(CurveFittingApi::isCompetitiveAssay(responses, counts), competitive);
    }

    void skippedFits()
    {
        // The counter is read before and after the skipped fits. A fit refused up front must not
        // use up an id.
        const int before = CurveFittingApi::curveIdCounter.loadRelaxed();
        const Fit spline5 = fit(*m_api, standardPoints(5, rising), CCurveFit::CubicSpline);
        QVERIFY(spline5.id.isEmpty());
        QVERIFY(spline5.parameters.isEmpty());
        QCOMPARE(spline5.lloq, -1.0);

        Points zeros = standardPoints(8, rising);
        // The concentrations stay valid, so the missing signal alone is what stops this fit.
        zeros.responses.fill(0.0);
        QVERIFY(fit(*m_api, zeros, CCurveFit::FourPL).id.isEmpty());

        Points single;
        single.responses = { 100.0 };
        single.concentrations = { 10.0 };
        single.counts = { 1 };
        single.wells = { CWellLocation(0, 0) };
        QVERIFY(fit(*m_api, single, CCurveFit::FourPL).id.isEmpty());
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed(), before);

        // The competitive flag is decided even when the fit is skipped.
        const Fit fallingSpline = fit(*m_api, standardPoints(5, falling), CCurveFit::CubicSpline);
        QVERIFY(fallingSpline.id.isEmpty());
        QVERIFY(fallingSpline.competitive);

        // Six levels are the smallest number a spline accepts; the same standards with five were
        // skipped above.
        const Fit spline6 = fit(*m_api, standardPoints(6, rising), CCurveFit::CubicSpline);
        QVERIFY(!spline6.id.isEmpty());
        QVERIFY(!spline6.parameters.isEmpty());
        // The first value is the number of segments, and three values follow for each of the
        // segments plus one. Five segments would give 1 + 3 * 6 = 19 values.
        const int segments = int(spline6.parameters.first());
        QCOMPARE(spline6.parameters.size(), 1 + 3 * (segments + 1));
    }

    void whyAFitFailed_data()
    {
        QTest::addColumn<QList<double>>("responses");
        QTest::addColumn<QList<double>>("concentrations");
        QTest::addColumn<QList<unsigned char>>("counts");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("failure");

        const Points up = standardPoints(8, rising);
        // Options and causes travel as int so that the table needs no registered enum types. The
        // wells are left out and rebuilt by the test.
        const auto row = [](const char* name, const Points& p, CCurveFit::FitOption option,
                             CurveFitFailure failure) {
            QTest::newRow(name) << p.responses << p.concentrations << p.counts << int(option) << int(failure);
        };
        row("fitted", up, CCurveFit::FourPL, CurveFitFailure::None);
        row("no points", Points(), CCurveFit::FourPL, CurveFitFailure::NoPoints);
        Points zeros = up;
        zeros.responses.fill(0.0);
        row("no response above zero", zeros, CCurveFit::FourPL, CurveFitFailure::NoPositiveResponse);
        row("one point", Points { { 100.0 }, { 10.0 }, { 1 }, { CWellLocation(0, 0) } }, CCurveFit::FourPL,
            CurveFitFailure::OnePoint);
        row("a spline of five levels", standardPoints(5, rising), CCurveFit::CubicSpline,
            CurveFitFailure::TooFewSplineLevels);
        // Standards without expected concentrations, as serology exports give them.
        Points unknownLevels = up;
        unknownLevels.concentrations.fill(0.0);
        row("no expected concentration", unknownLevels, CCurveFit::FourPL, CurveFitFailure::NoConcentration);
        Points oneLevel = up;
        // All levels above zero collapse to 100 and the blank stays 0. What is left is a single
        // usable concentration, which cannot define a curve.
        for (double& c : oneLevel.concentrations)
            c = c > 0.0 ? 100.0 : 0.0;
        row("one expected concentration", oneLevel, CCurveFit::FivePL, CurveFitFailure::OneConcentration);
        // A background-subtracted blank of 0 has no weight under 1/y^2.
        Points zeroBlank = up;
        // The blank is the last level, and its three replicates are the last three responses.
        for (qsizetype i = zeroBlank.responses.size() - 3; i < zeroBlank.responses.size(); ++i)
            zeroBlank.responses[i] = 0.0;
        row("a blank of zeros", zeroBlank, CCurveFit::FourPL, CurveFitFailure::ZeroWeighting);
        // Two-component curves have no competitive type, so falling standards cannot be fitted
        // with this option.
        row("a two-component fit of falling standards", standardPoints(8, falling),
            CCurveFit::TwoComponent4PL, CurveFitFailure::CurveType);
        // A blank below zero leaves the spline without a usable spread.
        Points negativeBlank = up;
        for (qsizetype i = negativeBlank.responses.size() - 3; i < negativeBlank.responses.size(); ++i)
            negativeBlank.responses[i] = -1.0;
        row("a spline through a blank below zero", negativeBlank, CCurveFit::CubicSpline,
            CurveFitFailure::Model);
    }

    void whyAFitFailed()
    {
        QFETCH(QList<double>, responses);
        QFETCH(QList<double>, concentrations);
        QFETCH(QList<unsigned char>, counts);
        QFETCH(int, option);
        QFETCH(int, failure);
        // Rebuilds the wells in the order standardPoints uses, three replicates to a level: point
        // 7 becomes level 2, replicate 1.
        Points points { responses, concentrations, counts, {} };
        for (qsizetype i = 0; i < responses.size(); ++i)
            points.wells.append(CWellLocation(int(i / 3), int(i % 3)));
        const Fit result = fit(*m_api, points, CCurveFit::FitOption(option));
        QCOMPARE(int(result.failure), failure);
        // Only a fit without a cause has results; a failure leaves every default.
        QCOMPARE(result.id.isEmpty(), failure != int(CurveFitFailure::None));
        if (failure != int(CurveFitFailure::None)) {
            QVERIFY(result.parameters.isEmpty());
            QVERIFY(result.curve.isEmpty());
            QCOMPARE(result.rSquared, 0.0);
            QCOMPARE(result.slope, -1.0);
            QCOMPARE(result.lloq, -1.0);
        }
    }

    void failedFitKeepsNoResults()
    {
        // The good fit runs first on the same bridge, so anything the bridge kept from it would
        // show up in the failed one.
        const Fit good = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        QCOMPARE(good.parameters.size(), 4);

        // Level counts that do not add up to the points make the engine refuse the standards.
        Points broken = standardPoints(8, rising);
        // The counts describe 6 points where 24 are given.
        broken.counts = { 3, 3 };
        const Fit failed = fit(*m_api, broken, CCurveFit::FourPL);
        QVERIFY(failed.id.isEmpty());
        QVERIFY(failed.parameters.isEmpty());
        QVERIFY(failed.curve.isEmpty());
        QVERIFY(failed.plotted.isEmpty());
        QCOMPARE(failed.lloq, -1.0);
        QCOMPARE(failed.rSquared, 0.0);
    }

    void fittedCurveOutputs()
    {
        const Points points = standardPoints(8, rising);
        const Fit up = fit(*m_api, points, CCurveFit::FivePL);
        QCOMPARE(up.parameters.size(), 5);
        QVERIFY(!up.competitive);
        QVERIFY(!up.curve.isEmpty());
        // One NaN coordinate would be enough to spoil a drawn curve or the range of its axes.
        for (const QPointF& p : up.curve)
            QVERIFY(!std::isnan(p.x()) && !std::isnan(p.y()));
        // The blank level is left out of the plotted points, with its wells.
        QCOMPARE(up.plotted.size(), 21);
        QCOMPARE(up.plottedWells.size(), 21);
        QCOMPARE(up.plottedWells.first(), CWellLocation(0, 0));
        // Plotted points are the measured ones, not the fitted curve, and they keep the input
        // order. The wells run in parallel, so an index into one list is valid for the other.
        QCOMPARE(up.plotted.first(), QPointF(points.concentrations.first(), points.responses.first()));

        const Fit down = fit(*m_api, standardPoints(8, falling), CCurveFit::Robust4PL);
        QVERIFY(down.competitive);
        QCOMPARE(down.parameters.size(), 4);
    }

    void estimatesOfOneWell()
    {
        const Fit up = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        const int analyte = 1;
        // The response is taken from the true curve at 50, so the right estimate is known in
        // advance.
        const double response = rising(50.0);

        // The last argument asks for the dilution correction. The unknown well is estimated with
        // it and the control without, so with a factor of 4 the first must be four times the
        // second.
        const ConcentrationResult unknown = m_api->estimateConcentration(
            wellIn(CGroupData::Unknown, analyte, response, 0.0, 4.0), up.id, analyte, true);
        const ConcentrationResult control = m_api->estimateConcentration(
            wellIn(CGroupData::Control, analyte, response, 0.0, 4.0), up.id, analyte, false);
        QVERIFY(unknown.valid);
        QVERIFY(control.valid);
        COMPARE_DOUBLE(control.value, 50.0, 0.1);
        COMPARE_DOUBLE(unknown.value, 4.0 * control.value, 1e-12);
        QCOMPARE(unknown.fittedFlags.size(), 1);

        // The bridge's own derived estimates correct only wells of unknown groups.
        const QList<CWellData> unknowns { wellIn(CGroupData::Unknown, analyte, response, 0.0, 4.0) };
        const QList<CWellData> controls { wellIn(CGroupData::Control, analyte, response, 0.0, 4.0) };
        // No flag is passed here. The bridge looks at the group type, so the control keeps its
        // uncorrected value although its dilution is 4 as well.
        COMPARE_DOUBLE(m_api->meanConcentration(unknowns, up.id, analyte).value, unknown.value, 1e-12);
        COMPARE_DOUBLE(m_api->meanConcentration(controls, up.id, analyte).value, control.value, 1e-12);

        // A standard with an expected concentration of 0 is a blank and gets no valid estimate,
        // even though its response fits the curve. Any expected value above zero, such as 0.001
        // below, lifts this.
        QVERIFY(!m_api
                     ->estimateConcentration(
                         wellIn(CGroupData::Standard, analyte, response, 0.0, 1.0), up.id, analyte, false)
                     .valid);
        QVERIFY(m_api
                    ->estimateConcentration(
                        wellIn(CGroupData::Standard, analyte, response, 0.001, 1.0), up.id, analyte, false)
                    .valid);

        // An empty curve id is the state after a failed fit. It gives an invalid result with value
        // 0 and no flags, and an unknown id is invalid too.
        const ConcentrationResult noCurve = m_api->estimateConcentration(
            wellIn(CGroupData::Control, analyte, response, 0.0, 1.0), QString(), analyte, false);
        QVERIFY(!noCurve.valid);
        QCOMPARE(noCurve.value, 0.0);
        QVERIFY(noCurve.fittedFlags.isEmpty());
        QVERIFY(!m_api
                     ->estimateConcentration(wellIn(CGroupData::Control, analyte, response, 0.0, 1.0),
                         QStringLiteral("no such curve"), analyte, false)
                     .valid);
    }

    // The engine's answer for a response on a curve is kept: asking again gives the same value and
    // flags, the setting for results below the LoD still decides validity, and the answers follow
    // the generating curve whether asked first or again.
    void repeatedEstimates()
    {
        const Fit up = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        // The second curve has 1.5 times the responses, so the same reading must mean a different
        // concentration on it.
        const Fit other
            = fit(*m_api, standardPoints(8, [](double x) { return 1.5 * rising(x); }), CCurveFit::FourPL);
        const int analyte = 1;
        // The outer values, 0.2 and 700, lie near the ends of the curve and are checked for
        // repeatability only. Accuracy is demanded between 5 and 50, where the curve is steep
        // enough.
        for (double x : { 0.2, 5.0, 50.0, 700.0 }) {
            const CWellData well = wellIn(CGroupData::Control, analyte, rising(x), 0.0, 1.0);
            const ConcentrationResult first = m_api->estimateConcentration(well, up.id, analyte, false);
            const ConcentrationResult again = m_api->estimateConcentration(well, up.id, analyte, false);
            QCOMPARE(again.valid, first.valid);
            QCOMPARE(again.value, first.value);
            QCOMPARE(again.fittedFlags, first.fittedFlags);
            QCOMPARE(again.backCalcFlags, first.backCalcFlags);
            if (first.valid && x >= 5.0 && x <= 50.0)
                COMPARE_DOUBLE(again.value, x, 0.05);
            // The same response on another curve is another answer.
            const ConcentrationResult elsewhere
                = m_api->estimateConcentration(well, other.id, analyte, false);
            QVERIFY(elsewhere.value != first.value);
        }
        // A standard's expected value is part of what the engine was asked.
        const double response = rising(50.0);
        // Curve and response are the same in both calls and only the expected value differs. An
        // answer stored under curve and response alone would make the second call invalid as well.
        QVERIFY(!m_api
                     ->estimateConcentration(
                         wellIn(CGroupData::Standard, analyte, response, 0.0, 1.0), up.id, analyte, false)
                     .valid);
        QVERIFY(m_api
                    ->estimateConcentration(
                        wellIn(CGroupData::Standard, analyte, response, 50.0, 1.0), up.id, analyte, false)
                    .valid);

        // A response under the LoD: invalid, then shown once the setting says so, from the kept answer.
        CurveFittingApi bridge(instrumentConfiguration(), userConfiguration());
        const Fit low = fit(bridge, standardPoints(8, rising), CCurveFit::FourPL);
        // The response has to stay low enough for the engine to flag it. The check of the flags
        // below confirms this before the setting is tried.
        const CWellData faint = wellIn(CGroupData::Control, analyte, 40.5, 0.0, 1.0);
        const ConcentrationResult hidden = bridge.estimateConcentration(faint, low.id, analyte, false);
        QVERIFY(hidden.fittedFlags.contains(FitConcBelowLOD));
        QVERIFY(!hidden.valid);
        // The setting changes after the first estimate. Validity must therefore be worked out on
        // each call and not stored with the answer.
        bridge.userConfiguration()->setShowResultsBelowLod(true);
        const ConcentrationResult shown = bridge.estimateConcentration(faint, low.id, analyte, false);
        QCOMPARE(shown.fittedFlags, hidden.fittedFlags);
        QCOMPARE(shown.value, hidden.value);
        // The setting removes only the objection about the LoD. An estimate must still be greater
        // than 1e-5 to be valid.
        QCOMPARE(shown.valid, hidden.value > 1e-5);
    }

    void statisticsOfWells()
    {
        const Fit up = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        const int analyte = 1;
        QList<CWellData> wells;
        QList<double> estimates;
        for (double x : { 40.0, 50.0, 65.0 }) {
            wells.append(wellIn(CGroupData::Standard, analyte, rising(x), 50.0, 1.0));
            estimates.append(m_api->estimateConcentration(wells.last(), up.id, analyte, false).value);
        }
        // At 900 this well would pull every mean far from 50, so a statistic that forgets to skip
        // outliers fails clearly.
        CWellData excluded = wellIn(CGroupData::Standard, analyte, rising(900.0), 50.0, 1.0);
        excluded.setOutlier(true, analyte);
        wells.append(excluded);

        const double mean = (estimates[0] + estimates[1] + estimates[2]) / 3.0;
        double squares = 0.0;
        for (double e : estimates)
            squares += (e - mean) * (e - mean);
        // Sample standard deviation: three estimates are divided by 2. The mean is that of the
        // estimates, not the expected 50.
        const double sd = std::sqrt(squares / 2.0);

        const ConcentrationResult meanResult = m_api->meanConcentration(wells, up.id, analyte);
        QVERIFY(meanResult.valid);
        COMPARE_DOUBLE(meanResult.value, mean, 1e-12);
        // One entry for each well that counted; the outlier adds none.
        QCOMPARE(meanResult.fittedFlags.size(), 3);
        COMPARE_DOUBLE(m_api->concentrationSD(wells, up.id, analyte).value, sd, 1e-12);
        // CV and recovery are ratios, not percentages. Estimates near 40, 50 and 65 have a mean of
        // about 51.7, which is a recovery of about 1.03.
        COMPARE_DOUBLE(m_api->concentrationCV(wells, up.id, analyte).value, sd / mean, 1e-12);
        COMPARE_DOUBLE(m_api->meanRecovery(wells, up.id, analyte).value, mean / 50.0, 1e-12);
        COMPARE_DOUBLE(m_api->recovery(wells.first(), up.id, analyte).value, estimates.first() / 50.0, 1e-12);

        const double responseMean = (rising(40.0) + rising(50.0) + rising(65.0)) / 3.0;
        COMPARE_DOUBLE(m_api->meanResponse(wells, analyte), responseMean, 1e-12);
        double responseSquares = 0.0;
        for (double x : { 40.0, 50.0, 65.0 })
            responseSquares += (rising(x) - responseMean) * (rising(x) - responseMean);
        COMPARE_DOUBLE(m_api->responseSD(wells, analyte), std::sqrt(responseSquares / 2.0), 1e-12);
        COMPARE_DOUBLE(
            m_api->responseCV(wells, analyte), std::sqrt(responseSquares / 2.0) / responseMean, 1e-12);

        // An invalid estimate makes the mean invalid; all wells excluded gives a valid 0.
        QList<CWellData> withZero = wells;
        // The added well is a standard with expected 0, so its estimate is invalid. It is not
        // dropped like an outlier but makes the whole statistic invalid.
        withZero.prepend(wellIn(CGroupData::Standard, analyte, rising(50.0), 0.0, 1.0));
        QVERIFY(!m_api->meanConcentration(withZero, up.id, analyte).valid);
        QVERIFY(!m_api->concentrationSD(withZero, up.id, analyte).valid);
        QVERIFY(!m_api->meanRecovery(withZero, up.id, analyte).valid);
        const ConcentrationResult none = m_api->meanConcentration({ excluded }, up.id, analyte);
        QVERIFY(none.valid);
        QCOMPARE(none.value, 0.0);
        QCOMPARE(m_api->meanResponse({ excluded }, analyte), 0.0);
        // The mean response is 0 here, and the CV is defined as 0 instead of dividing by it.
        QCOMPARE(m_api->responseCV({ excluded }, analyte), 0.0);
    }

    void standardDeviationDefinition()
    {
        // One value or none has no spread, and dividing by n - 1 would fail, so the result is 0.
        QCOMPARE(CurveFittingApi::standardDeviation(3.0, { 3.0 }), 0.0);
        QCOMPARE(CurveFittingApi::standardDeviation(0.0, {}), 0.0);
        // The mean is passed in, not computed: 40 / 8 = 5. The squared distances add up to 32 and
        // are divided by 7, which gives about 2.138.
        COMPARE_DOUBLE(CurveFittingApi::standardDeviation(5.0, { 2, 4, 4, 4, 5, 5, 7, 9 }),
            std::sqrt(32.0 / 7.0), 1e-15);
    }

    void analysisParameters()
    {
        CurveFittingApi api(instrumentConfiguration(), userConfiguration());
        QuantitativeAnalysisParams params = api.algorithmParams();
        QCOMPARE(params.mddCoeff, 2.5);
        QCOMPARE(params.recoveryTolerance, 20);
        // The first limit is the recovery tolerance and the second the CV limit; as both are whole
        // numbers, a swap would go unnoticed by the compiler.
        api.setLLoQLimits(30, 25);
        api.setMddCoeff(3.0);
        api.setLoDCoeff(3.5);
        // The parameters were copied into a local variable, so they have to be fetched again to
        // see the new settings.
        params = api.algorithmParams();
        QCOMPARE(params.recoveryTolerance, 30);
        QCOMPARE(params.cvLimit, 25);
        QCOMPARE(params.mddCoeff, 3.0);
        QCOMPARE(params.lodCoeff, 3.5);
    }

    void similarityOfTwoCurves()
    {
        // Both curves come from identical points, so the comparison has no reason to fail. They
        // still have different ids, since each fit draws its own.
        const Fit reference = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        const Fit test = fit(*m_api, standardPoints(8, rising), CCurveFit::FourPL);
        double potency = 0.0;
        SuitabilityTesting result;
        QVERIFY(m_api->assessCurvesSimilarity(reference.id, test.id, potency, result));
        SuitabilityTesting missing;
        // The result object is filled beforehand, as if reused from an earlier comparison. With an
        // unknown curve the call must return false and leave it marked as not suitable.
        missing.parallelism = 5.0;
        QVERIFY(!m_api->assessCurvesSimilarity(reference.id, QStringLiteral("nothing"), potency, missing));
        QVERIFY(!missing.suitable);
    }
};

QTEST_MAIN(TestCurveFittingApi)
#include "tst_curvefittingapi.moc"
