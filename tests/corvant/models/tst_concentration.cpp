// Concentrations read from a fitted curve: the end lines (worked out here by least squares over
// the group means), the flags, the top-part choice by recovery, the blending of sample responses
// and the standards form.

#include "FixedCurveModel.h"
#include "FuzzyCompare.h"
#include "LogTail.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Checks how a model turns responses into concentrations, comparing its answers with straight
// lines fitted here independently of it. Standards are generated from the model's own curve by
// sixGroups, handed over by store, and fitted again by groupLine for overflowLine and
// underflowLine, which supply the expected end-line values. The data tables choose responses on
// either side of each limit, and the test functions then work out which route, curve or line, must
// have produced the result. Each test function builds its own model, so they share only the log,
// which has to be marked just before the call whose messages are examined.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Six standard groups of two points on the test curve, with a little scatter.
struct Stored
{
    // One entry per standard point, parallel to responses. The field order matters: tests fill
    // this struct by position, and as both lists have the same type, a swap would still compile.
    QList<double> concs;
    QList<double> responses;
    // One count per group, in point order, adding up to the number of points. With counts 2, 2, 3,
    // 2, 2 there are 11 points, and the third group starts at index 4.
    QList<unsigned char> reps;
};

// Evaluates a copy, so the caller's model is left as it was. Each pair lies 2 % below and 2 %
// above the curve, so a group's mean falls back on the curve value itself and the scatter doesn't
// shift the end lines.
Stored sixGroups(const FixedCurveModel& shape)
{
    FixedCurveModel curve = shape;
    Stored s;
    for (double c : { 1.0, 3.0, 10.0, 30.0, 100.0, 300.0 }) {
        s.concs << c << c;
        s.responses << curve.EvaluateFittedModel(c) * 0.98 << curve.EvaluateFittedModel(c) * 1.02;
        s.reps << 2;
    }
    return s;
}

// The same responses go into all three leading lists, so the model's lines and the helper lines
// below start from the same numbers. Concentrations come after the responses here, the reverse of
// the order in Stored.
void store(FixedCurveModel& model, const Stored& s)
{
    model.setStandardsData(s.responses, s.responses, s.responses, s.concs, s.reps);
}

// The straight line through (concentration, mean response) of the given groups.
void groupLine(const Stored& s, const QList<int>& groups, bool lastPoint, double& intercept, double& slope)
{
    QList<double> x, y;
    for (int g : groups) {
        // Groups can differ in size, so the start of group g is found by adding up the counts
        // before it. For the last of six pairs that gives 10, and its last point is 11.
        qsizetype first = 0;
        for (int k = 0; k < g; ++k)
            first += s.reps[k];
        double sum = 0.0;
        for (int k = 0; k < s.reps[g]; ++k)
            sum += s.responses[first + k];
        // The group's concentration is taken from a single point, its last or its first, while the
        // response is the mean over the group.
        x.append(s.concs[lastPoint ? first + s.reps[g] - 1 : first]);
        y.append(sum / s.reps[g]);
    }
    double mx = 0, my = 0;
    for (qsizetype i = 0; i < x.size(); ++i) {
        mx += x[i] / double(x.size());
        my += y[i] / double(x.size());
    }
    double sxy = 0, sxx = 0;
    for (qsizetype i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    // The line's definition keeps a set of equal concentrations at slope 0.
    slope = sxy / (sxx + 1e-7);
    intercept = my - slope * mx;
}

// Fits the top three groups, each placed at its last point's concentration. The small term added
// to the slope keeps its sign and stops a division by zero on a flat top: with slope 0 and
// intercept 8, a response of 8.5 gives 0.5 / 1e-7 = 5e6. The result is held between 1e-5 and 1e7.
double overflowLine(const Stored& s, double response)
{
    const int G = int(s.reps.size());
    double b = 0, m = 0;
    groupLine(s, { G - 1, G - 2, G - 3 }, true, b, m);
    return std::clamp((response - b) / (m < 0 ? m - 1e-7 : m + 1e-7), 1e-5, 1e7);
}

// Fits the three lowest groups, each placed at its first point's concentration. Unlike the
// overflow line, anything out of range goes to the lower limit, even an estimate that is too high.
// A slope of 0 may make the quotient infinite or not a number, but the test for a rising line then
// rejects it.
double underflowLine(const Stored& s, double response)
{
    double b = 0, m = 0;
    groupLine(s, { 0, 1, 2 }, false, b, m);
    const double e = (response - b) / m;
    return m > 0 && e >= 1e-5 && e < 1e7 ? e : 1e-5;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so the two names must stay in step.
class TestConcentration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endLines_data();
    void endLines();
    void flags_data();
    void flags();
    void samples_data();
    void samples();
    void topPartWithoutOverflowLine_data();
    void topPartWithoutOverflowLine();
    void blending_data();
    void blending();
    void standardsForm();
    void sameAsStandardResponse_data();
    void sameAsStandardResponse();
    void shortListsRefused();

private:
    QuantitativeAnalysis m_engine;
    QuantitativeAnalysisParams m_engineParams;
    LogTail m_log;
};

void TestConcentration::initTestCase()
{
    // Must succeed before the tests read messages through m_log. A failure in initTestCase makes
    // Qt Test skip the test functions.
    QVERIFY(m_log.openLibraryLog(m_engine, &m_engineParams));
}

void TestConcentration::endLines_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<double>("response");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("conc"); // NaN: the line's own estimate, worked out in the test
    QTest::addColumn<QString>("line");

    // Built from a default model, which must have the same curve as the one created in endLines.
    const Stored s = sixGroups(FixedCurveModel());
    QTest::newRow("overflow, extrapolated")
        << s.concs << s.responses << s.reps << true << 990.0 << 0 << NaN
        << QStringLiteral("[Info] ConcentrationByOverflowMeasurement extrop: ");
    // Reaching a limit is still a success: the call returns 0 with the limit as its value and only
    // the log line turns into a warning.
    QTest::newRow("overflow, over max")
        << s.concs << s.responses << s.reps << true << 1e10 << 0 << 1e7
        << QStringLiteral("[Warning] ConcentrationByOverflowMeasurement over max: ");
    QTest::newRow("overflow, under min")
        << s.concs << s.responses << s.reps << true << -1e6 << 0 << 1e-5
        << QStringLiteral("[Warning] ConcentrationByOverflowMeasurement under min: ");
    // Three groups are too few, although the line itself uses only three. The call then returns -1
    // but still sets the output to the upper limit; the matching underflow row below expects the
    // lower limit.
    QTest::newRow("overflow, three groups")
        << s.concs.mid(0, 6) << s.responses.mid(0, 6) << s.reps.mid(0, 3) << true << 990.0 << -1 << 1e7
        << QStringLiteral("[Info] CurveFit::ConcentrationByOverflowMeasurement not enough points: 3 less "
                          "than required 4");
    // A flat top: slope 0, so the divisor is 1e-7.
    const QList<double> flat { 1, 2, 8, 8, 8, 8, 8, 8 };
    // The top three groups, at concentrations 2, 3 and 4, all have mean 8, so the line is level
    // with intercept 8.
    const QList<double> flatConcs { 1, 1, 2, 2, 3, 3, 4, 4 };
    QTest::newRow("overflow, flat top, within range")
        << flatConcs << flat << QList<unsigned char> { 2, 2, 2, 2 } << true << 8.5 << 0 << 5e6
        << QStringLiteral(
               "[Info] ConcentrationByOverflowMeasurement extrop: 5e+06 for yDEP: 8.5 with slope: 0 "
               "intercept: 8\n");
    // (9.5 - 8) / 1e-7 = 1.5e7 exceeds the maximum, so the result is 1e7 while the log shows the
    // value before it was limited.
    QTest::newRow("overflow, flat top, more than 1 above")
        << flatConcs << flat << QList<unsigned char> { 2, 2, 2, 2 } << true << 9.5 << 0 << 1e7
        << QStringLiteral("[Warning] ConcentrationByOverflowMeasurement over max: 1.5e+07 for yDEP: 9.5");
    // Uneven groups at the top: each group's mean over its own count.
    QTest::newRow("overflow, uneven top groups")
        << QList<double> { 1, 1, 2, 2, 5, 5, 5, 10, 10, 20, 20 }
        << QList<double> { 1, 1.2, 2, 2.1, 4, 4.5, 5.5, 9, 9.8, 15, 16 }
        << QList<unsigned char> { 2, 2, 3, 2, 2 } << true << 30.0 << 0 << NaN
        << QStringLiteral("[Info] ConcentrationByOverflowMeasurement extrop: ");

    QTest::newRow("underflow, extrapolated")
        << s.concs << s.responses << s.reps << false << 20.0 << 0 << NaN
        << QStringLiteral("[Info] ConcentrationByUnderflowMeasurement extrop: ");
    QTest::newRow("underflow, below min")
        << s.concs << s.responses << s.reps << false << -50.0 << 0 << 1e-5
        << QStringLiteral("[Warning] ConcentrationByUnderflowMeasurement under min or over max: ");
    // The first three points give slope -2 and intercept 11, so a response of 8 would read as 1.5.
    // A falling line isn't accepted at the low end, so the lower limit is expected instead, logged
    // as an ordinary extrapolation.
    QTest::newRow("underflow, falling line")
        << QList<double> { 1, 2, 3, 4 } << QList<double> { 9, 7, 5, 3 } << QList<unsigned char> { 1, 1, 1, 1 }
        << false << 8.0 << 0 << 1e-5
        << QStringLiteral("[Info] ConcentrationByUnderflowMeasurement extrop: 1e-05 for yDEP: 8");
    QTest::newRow("underflow, three groups")
        << s.concs.mid(0, 6) << s.responses.mid(0, 6) << s.reps.mid(0, 3) << false << 20.0 << -1 << 1e-5
        << QStringLiteral("[Info] CurveFit::ConcentrationByUnderflowMeasurement not enough points: 3 less "
                          "than required 4");
}

void TestConcentration::endLines()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(bool, overflow);
    QFETCH(double, response);
    QFETCH(int, result);
    QFETCH(double, conc);
    QFETCH(QString, line);

    FixedCurveModel model;
    const Stored s { concs, responses, reps };
    store(model, s);
    // Starts at 0, which no row expects, so a call that left the output untouched would be noticed
    // even where it returns -1.
    double out = 0;
    // Marks the log right before the call, so that a message from an earlier row can't satisfy the
    // check on the text.
    m_log.mark();
    const int rc = overflow ? model.ConcentrationByOverflowMeasurement(response, out)
                            : model.ConcentrationByUnderflowMeasurement(response, out);
    const QString log = m_log.since();
    QCOMPARE(rc, result);
    // NaN never equals itself, so the marker for a computed expectation has to be tested with
    // isnan.
    if (std::isnan(conc))
        COMPARE_DOUBLE(out, overflow ? overflowLine(s, response) : underflowLine(s, response), 1e-9);
    else
        COMPARE_DOUBLE(out, conc, 1e-9);
    QVERIFY2(log.contains(line), qPrintable(log));
}

void TestConcentration::flags_data()
{
    QTest::addColumn<double>("lod");
    QTest::addColumn<double>("lloq");
    QTest::addColumn<double>("conc");
    QTest::addColumn<int>("flag");

    // A negative LLOQ means there is none, and a number is then flagged as below it however large
    // it is; the row with 2e7 confirms this. An LLOQ of 0 is different and turns the comparison
    // off.
    QTest::newRow("no LLOQ flags everything") << -1.0 << -1.0 << 5.0 << int(FitConcBelowLLOQ);
    QTest::newRow("LLOQ 0 switches the test off") << -1.0 << 0.0 << 5.0 << int(FitConcNone);
    QTest::newRow("below LOD and LLOQ keeps the LOD flag") << 1.0 << 2.0 << 0.5 << int(FitConcBelowLOD);
    // The limits themselves are inside the range: values equal to the LOD, the LLOQ or 1e7 get no
    // flag.
    QTest::newRow("equal to the LOD") << 1.0 << 0.0 << 1.0 << int(FitConcNone);
    QTest::newRow("below the LLOQ") << 1.0 << 2.0 << 1.5 << int(FitConcBelowLLOQ);
    QTest::newRow("equal to the LLOQ") << 1.0 << 2.0 << 2.0 << int(FitConcNone);
    QTest::newRow("at the upper limit") << 1.0 << 2.0 << 1e7 << int(FitConcNone);
    QTest::newRow("above the upper limit") << 1.0 << 2.0 << 1.5e7 << int(FitConcAboveMax);
    QTest::newRow("no LLOQ wins over the upper limit") << -1.0 << -1.0 << 2e7 << int(FitConcBelowLLOQ);
    // Has no LLOQ either, so it also shows that the check for a missing value comes before the
    // LLOQ rule.
    QTest::newRow("not a number has no value") << 1.0 << -1.0 << NaN << int(FitConcNoValue);
}

void TestConcentration::flags()
{
    QFETCH(double, lod);
    QFETCH(double, lloq);
    QFETCH(double, conc);
    QFETCH(int, flag);

    // A linear-type curve is read directly: its concentration here is the response itself.
    FixedCurveModel model;
    model.identity = true;
    model.init(2, SCLinear, 2000, 1e-5);
    model.setLimits(lod, lloq);
    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    // The EPs of -7 and the expected concentrations are decoys: the blended responses must come
    // back as the first list unchanged, and the intervals and back-calculation flags must stay
    // neutral.
    QCOMPARE(model.ConcentrationByFittedCurve(
                 { conc, 3.0 }, { -7.0, -7.0 }, { -1.0, 4.0 }, 0.05, blended, xCEs, intervals, fc, bc),
        0);
    QCOMPARE(int(fc[0]), flag);
    COMPARE_DOUBLE(xCEs[0], conc, 0.0);
    COMPARE_DOUBLE_VECTORS(blended, (QList<double> { conc, 3.0 }), 0.0);
    QCOMPARE(intervals, (QList<std::pair<double, double>> { { 0.0, 0.0 }, { 0.0, 0.0 } }));
    QCOMPARE(bc, (QList<BackCalcFlag> { BackCalcNone, BackCalcNone }));
}

void TestConcentration::samples_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<double>("expected");
    // Holds -1 in the rows with source "top", where samples works out the flag from the two
    // estimates.
    QTest::addColumn<int>("bcFlag");
    QTest::addColumn<QString>("source"); // "curve", "under", "over", "top"

    const FixedCurveModel shape;
    const Stored s = sixGroups(shape);
    FixedCurveModel curve;
    QTest::newRow("inside the curve")
        << curve.EvaluateFittedModel(12.0) << 10.0 << int(BackCalcNone) << QStringLiteral("curve");
    QTest::newRow("at the bottom") << 10.0 << 1.0 << int(BackCalcBelowCurve) << QStringLiteral("under");
    QTest::newRow("below the bottom") << 5.0 << -1.0 << int(BackCalcBelowCurve) << QStringLiteral("under");
    QTest::newRow("above the top, unknown")
        << 1100.0 << -1.0 << int(BackCalcAboveCurve) << QStringLiteral("over");
    QTest::newRow("top part, unknown sample: the line")
        << 950.0 << -1.0 << int(BackCalcNearTopExtrapolated) << QStringLiteral("over");
    // An expected concentration of 0 gives no recovery to compare, so a blank is handled like an
    // unknown sample and takes the line.
    QTest::newRow("top part, blank sample: the line")
        << 950.0 << 0.0 << int(BackCalcNearTopExtrapolated) << QStringLiteral("over");
    // The expected concentration equals the top standard's, and that alone sends the sample to the
    // comparison by recovery, even though its response lies well within the curve.
    QTest::newRow("top standard concentration, response mid-curve")
        << curve.EvaluateFittedModel(40.0) << 300.0 << -1 << QStringLiteral("top");
    QTest::newRow("top part, known sample") << 920.0 << 300.0 << -1 << QStringLiteral("top");
    // Point 10 is the first of the top group, so the unknown sample is judged against that group's
    // concentration, 300.
    QTest::newRow("unknown repeating a top-standard response")
        << s.responses[10] << -1.0 << -1 << QStringLiteral("top");
    QTest::newRow("response not a number") << NaN << -1.0 << int(BackCalcNone) << QStringLiteral("curve");
    // Below the bottom both estimates are the lower limit: on the tie the line wins.
    QTest::newRow("top standard concentration below the bottom: tie")
        << 5.0 << 300.0 << -1 << QStringLiteral("top");
}

void TestConcentration::samples()
{
    QFETCH(double, response);
    QFETCH(double, expected);
    QFETCH(int, bcFlag);
    QFETCH(QString, source);

    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    model.mRatio = 1.0;
    // With both crossover values at -1, the 123.0 passed as the first response must never be used;
    // blended is checked below to equal the EP.
    model.mConc = -1.0; // every sample takes its EP
    model.mDEP = -1.0;
    model.setLimits(0.5, 2.0);
    const Stored s = sixGroups(model);
    store(model, s);

    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    QCOMPARE(model.ConcentrationByFittedCurve(
                 { 123.0 }, { response }, { expected }, 0.05, blended, xCEs, intervals, fc, bc),
        0);
    QCOMPARE(blended.size(), 1);
    COMPARE_DOUBLE(blended[0], response, 0.0);

    // Takes the inverse from the model under test, so it can't prove that inverse right. For the
    // curve rows the forward evaluation below is the independent check, and it's left out for NaN,
    // which has no point on the curve.
    auto inverse = [&](double v) {
        double c = 0;
        model.ConcentrationByFittedCurve(v, c);
        return c;
    };
    double conc = NaN;
    int flag = bcFlag;
    if (source == QLatin1String("curve")) {
        conc = inverse(response);
        if (!std::isnan(response))
            COMPARE_DOUBLE(model.EvaluateFittedModel(xCEs[0]), response, 1e-9);
    } else if (source == QLatin1String("under")) {
        conc = underflowLine(s, response);
    } else if (source == QLatin1String("over")) {
        conc = overflowLine(s, response);
    } else {
        // Both estimates, and the one whose recovery lies closer to 100 %.
        const double curveEstimate = response < model.top ? inverse(response) : 1e7;
        // From the top upwards the curve has no inverse, so its estimate is set to the upper
        // limit; the line can still give a finite value there.
        const double lineEstimate = overflowLine(s, response);
        // An unknown sample has no expected concentration, so its recovery is measured against the
        // highest standard.
        const double reference = expected > 0 ? expected : s.concs.last();
        // Written as "not further away" so that a tie goes to the line. Against a reference of
        // 300, a line estimate of 330 is 10 points off 100 % and a curve estimate of 240 is 20
        // points off, so the line would win.
        const bool line = !(std::fabs(lineEstimate * 100 / reference - 100)
            > std::fabs(curveEstimate * 100 / reference - 100));
        conc = line ? lineEstimate : curveEstimate;
        // At or above the top the flag is the same whichever estimate wins. Below it, the flag
        // tells the line from the curve, so the tie row at response 5 gets the near-top flag and
        // not the below-curve one.
        flag = response >= model.top ? BackCalcAboveCurve : line ? BackCalcNearTopExtrapolated : BackCalcNone;
    }
    COMPARE_DOUBLE(xCEs[0], conc, 1e-9);
    QCOMPARE(int(bc[0]), flag);

    // NaN has to be tested first, because every later comparison with it is false and it would end
    // up as FitConcNone. An estimate limited to exactly 1e7 isn't above the maximum.
    const FittedConcFlag fcFlag = std::isnan(conc) ? FitConcNoValue
        : conc < 0.5                               ? FitConcBelowLOD
        : conc < 2.0                               ? FitConcBelowLLOQ
        : conc > 1e7                               ? FitConcAboveMax
                                                   : FitConcNone;
    QCOMPARE(fc[0], fcFlag);
    // The interval: the responses one square root either side, read from the curve.
    COMPARE_DOUBLE(intervals[0].first, inverse(response - std::sqrt(response)), 1e-12);
    // For a response of 950 the two ends are read at about 919.2 and 980.8. They come from the
    // curve even when the concentration itself came from a line.
    COMPARE_DOUBLE(intervals[0].second, inverse(response + std::sqrt(response)), 1e-12);
}

void TestConcentration::topPartWithoutOverflowLine_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<int>("bcFlag");
    // Without a line to compare, a response in the top part falls back on the curve and carries no
    // extrapolation flag.
    QTest::newRow("below the top: the curve") << 950.0 << int(BackCalcNone);
    QTest::newRow("at the top: the limit") << 1000.0 << int(BackCalcAboveCurve);
    QTest::newRow("above the top: the limit") << 1200.0 << int(BackCalcAboveCurve);
}

void TestConcentration::topPartWithoutOverflowLine()
{
    QFETCH(double, response);
    QFETCH(int, bcFlag);
    // Three standard groups: no overflow line.
    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    model.mConc = model.mDEP = -1.0;
    const Stored six = sixGroups(model);
    // Keeps the first three pairs, at concentrations 1, 3 and 10, which is one group short of the
    // four the overflow line needs.
    store(model, { six.concs.mid(0, 6), six.responses.mid(0, 6), six.reps.mid(0, 3) });
    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    model.ConcentrationByFittedCurve({ 0.0 }, { response }, { -1.0 }, 0.05, blended, xCEs, intervals, fc, bc);
    // The limit stays in place for responses at or above the top, where no inverse is asked for.
    double curve = 1e7;
    if (response < model.top)
        model.ConcentrationByFittedCurve(response, curve);
    QCOMPARE(xCEs[0], curve);
    QCOMPARE(int(bc[0]), bcFlag);
}

void TestConcentration::blending_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("ep");
    QTest::addColumn<bool>("scaledDE");

    // Crossover at concentration 10 and response 500; DE 40 scaled by 5 against EP.
    QTest::newRow("one component, known, at the crossover") << int(SCUni4PL) << 10.0 << 300.0 << true;
    QTest::newRow("two components, known, at the crossover") << int(SCTwoComp4PL) << 10.0 << 300.0 << false;
    // A known sample is judged by its concentration alone: its EP of 300 is below the crossover
    // response, yet 10.5 is above 10, so the EP is kept. Exactly at the crossover, one component
    // takes the scaled DE and two components take the EP.
    QTest::newRow("one component, known, above the crossover") << int(SCUni4PL) << 10.5 << 300.0 << false;
    QTest::newRow("two components, known, below the crossover") << int(SCTwoComp5PL) << 9.5 << 300.0 << true;
    QTest::newRow("one component, unknown, EP at the crossover") << int(SCUni4PL) << -1.0 << 500.0 << true;
    QTest::newRow("two components, unknown, EP at the crossover")
        << int(SCTwoComp4PL) << -1.0 << 500.0 << false;
    QTest::newRow("unknown, EP above the crossover") << int(SCRobust4PL) << -1.0 << 600.0 << false;
    // NaN counts as unknown, so the decision passes to the EP, and 400 is below 500.
    QTest::newRow("expected concentration not a number, EP below") << int(SCUni5PL) << NaN << 400.0 << true;
}

void TestConcentration::blending()
{
    QFETCH(int, type);
    QFETCH(double, expected);
    QFETCH(double, ep);
    QFETCH(bool, scaledDE);

    FixedCurveModel model;
    model.init(2, type, 2000, 1e-5);
    model.mConc = 10.0;
    model.mDEP = 500.0;
    model.mRatio = 5.0;
    store(model, sixGroups(model));
    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    model.ConcentrationByFittedCurve({ 40.0 }, { ep }, { expected }, 0.05, blended, xCEs, intervals, fc, bc);
    // The scaled value is 40 * 5 = 200. No row has an EP of 200, so the two outcomes can't be
    // confused.
    QCOMPARE(blended, QList<double> { scaledDE ? 200.0 : ep });
}

void TestConcentration::standardsForm()
{
    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    Stored s = sixGroups(model);
    s.responses[11] = 5.0; // the top standard below the bottom still goes through the top part
    s.responses[0] = 5.0; // a low standard below the bottom takes the underflow line
    // Both edits must come before this call, because the expected underflow line is fitted from
    // the same changed list, in which the first group's mean has dropped.
    store(model, s);
    // Starts with a stale entry to show that the call replaces the list's contents and doesn't
    // append to them.
    QList<double> xCEs { 99.0 };
    m_log.mark();
    QCOMPARE(model.ConcentrationByFittedCurve(s.responses, xCEs), 0);
    const QString log = m_log.since();
    QCOMPARE(xCEs.size(), s.responses.size());
    // Leaves out point 0, which takes the underflow line, and the top group at 10 and 11.
    // Responses over 0.9 of the top are passed over as well, since they may be read from the
    // overflow line and then wouldn't evaluate back to themselves.
    for (qsizetype i = 1; i < 10; ++i)
        if (s.responses[i] <= 0.9 * model.top)
            COMPARE_DOUBLE(model.EvaluateFittedModel(xCEs[i]), s.responses[i], 1e-9);
    COMPARE_DOUBLE(xCEs[0], underflowLine(s, 5.0), 1e-9);
    QCOMPARE(xCEs[11], 1e-5);
    QVERIFY2(log.contains(
                 QStringLiteral("[Info] CurveFit::ConcentrationByFittedCurve(Internal) LE VS SC for ci=300 "
                                "bc conc= 1e-05 topBFConc=1e-05")),
        qPrintable(log));

    // Curves read directly take the inverse of every response, with no end lines.
    FixedCurveModel direct;
    direct.identity = true;
    direct.init(2, SCCubicSpline, 2000, 1e-5);
    store(direct, s);
    QCOMPARE(direct.ConcentrationByFittedCurve(s.responses, xCEs), 0);
    // With the identity curve, even the two responses of 5 come back unchanged, where the fitted
    // curve above moved them to the end lines.
    COMPARE_DOUBLE_VECTORS(xCEs, s.responses, 0.0);
}

void TestConcentration::sameAsStandardResponse_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("same");

    // The index counts points, not groups: index 1 lies in the first group, whose responses are 1,
    // 2 and 3. A difference of 0.00005 still matches, while 0.0002 in a later row doesn't.
    QTest::newRow("repeats a point of the same group") << 2.00005 << 1 << true;
    QTest::newRow("index at the group's last point") << 1.0 << 2 << true;
    QTest::newRow("repeats a point of another group") << 4.0 << 0 << false;
    QTest::newRow("just outside the tolerance") << 2.0002 << 0 << false;
    QTest::newRow("top group") << 7.0 << 6 << true;
    // The seven points end at index 6, so 7 must give false even though the response matches a
    // point of the last group.
    QTest::newRow("index beyond the points") << 7.0 << 7 << false;
}

void TestConcentration::sameAsStandardResponse()
{
    QFETCH(double, response);
    QFETCH(int, index);
    QFETCH(bool, same);
    FixedCurveModel model;
    // Counts 3, 2, 2 split the responses into 1 to 3, 4 to 5 and 6 to 7.
    store(model, { { 1, 1, 1, 2, 2, 3, 3 }, { 1, 2, 3, 4, 5, 6, 7 }, { 3, 2, 2 } });
    QCOMPARE(model.IsSameAsStandardResponse(response, index), same);
}

void TestConcentration::shortListsRefused()
{
    // Every sample needs its EP and its expected concentration.
    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    store(model, sixGroups(model));
    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    // The EP list is one short here, and the expected concentrations are one short in the next
    // call. Both calls write to the same lists, so the emptiness check at the end covers the two
    // refusals together.
    QCOMPARE(model.ConcentrationByFittedCurve(
                 { 100, 200 }, { 100 }, { -1, -1 }, 0.05, blended, xCEs, intervals, fc, bc),
        -1);
    QCOMPARE(model.ConcentrationByFittedCurve(
                 { 100, 200 }, { 100, 200 }, { -1 }, 0.05, blended, xCEs, intervals, fc, bc),
        -1);
    QVERIFY(blended.isEmpty() && xCEs.isEmpty() && fc.isEmpty());
}

// Runs the tests without a GUI application. The class is declared in a source file, so its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestConcentration)
#include "tst_concentration.moc"
