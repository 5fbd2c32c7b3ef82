// Concentrations read from a fitted competitive-assay curve, whose response falls as the
// concentration rises: above the top lies little analyte, below the bottom much.

#include "CurveFit.h"

#include "AlgLogger.h"
#include "Utils.h"

#include <cmath>

namespace {

constexpr double Lowest = 1e-5;
constexpr double Highest = 1e7;
constexpr double SlopeEpsilon = 1.1920928955078125e-07; // 2^-23
constexpr int LinePoints = 4; // standard groups a line through three of them needs

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

QString lineText(const char* head, double estimate, double response, double m, double b)
{
    return QLatin1String(head) + num(estimate) + QStringLiteral(" for yDEP: ") + num(response)
        + QStringLiteral(" with slope: ") + num(m) + QStringLiteral(" intercept: ") + num(b);
}

bool isLineOnly(int scType)
{
    return !curveTypeTraits(scType).isLogistic();
}

// Concentration of one response against the curve's range: read off the curve inside, from the
// end lines outside, starting from the limit on that side when a line cannot be formed.
double competitiveConcentration(CurveFit& curve, double v, double top, double bottom, BackCalcFlag& flag)
{
    double conc = 0.0;
    if (bottom < v && v < top) {
        curve.ConcentrationByFittedCurve(v, conc);
        flag = BackCalcNone;
    } else if (v >= top) {
        double line = Lowest;
        conc = curve.ConcentrationByOverflowMeasurementCIA(v, line) == 0 ? line : Lowest;
        flag = BackCalcAboveCurve;
    } else {
        // At or below the bottom, and a response that is not a number.
        double line = Highest;
        conc = curve.ConcentrationByUnderflowMeasurementCIA(v, line) == 0 ? line : Highest;
        flag = BackCalcBelowCurve;
    }
    return conc;
}

} // namespace

int CurveFit::InvertEachResponse(const QList<double>& responses, QList<double>& concs)
{
    concs.resize(responses.size());
    for (qsizetype i = 0; i < responses.size(); ++i)
        ConcentrationByFittedCurve(responses[i], concs[i]);
    return 0;
}

int CurveFit::ConcentrationByFittedCurveCIA(const QList<double>& responses,
    const QList<double>& expectedConcs, double significance, QList<double>& xCEs,
    QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
    QList<BackCalcFlag>& BCFlags)
{
    if (isLineOnly(m_scType)) {
        QList<double> blended;
        return ConcentrationByFittedCurveDirect(responses, responses, expectedConcs, significance, blended,
            xCEs, concIntervals, FCFlags, BCFlags);
    }

    double top = 0.0, bottom = 0.0, ec50 = 0.0, slope = 0.0, asymmetry = 0.0;
    GetModelParameters(&top, &bottom, &ec50, &slope, &asymmetry);
    const qsizetype n = responses.size();
    concIntervals.resize(n);
    xCEs.resize(n);
    FCFlags.resize(n);
    BCFlags.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double v = responses[i];
        const double spread = std::sqrt(v);
        double lower = 0.0, upper = 0.0;
        ConcentrationByFittedCurve(v - spread, lower);
        ConcentrationByFittedCurve(v + spread, upper);
        concIntervals[i] = { lower, upper };
        xCEs[i] = competitiveConcentration(*this, v, top, bottom, BCFlags[i]);

        FittedConcFlag flag = concentrationFlag(xCEs[i]);
        // The underflow line never yields 1e7 or more as an estimate: such a value is the limit that
        // stands in for a response below the curve, so it is flagged as a limit, not as a reading.
        if (xCEs[i] >= Highest && flag != FitConcBelowLOD && flag != FitConcNoValue)
            flag = FitConcAboveMax;
        FCFlags[i] = flag;
    }
    return 0;
}

int CurveFit::ConcentrationByFittedCurveCIA(const QList<double>& responses, QList<double>& xCEs)
{
    if (isLineOnly(m_scType))
        return InvertEachResponse(responses, xCEs);

    double top = 0.0, bottom = 0.0, ec50 = 0.0, slope = 0.0, asymmetry = 0.0;
    GetModelParameters(&top, &bottom, &ec50, &slope, &asymmetry);
    xCEs.resize(responses.size());
    BackCalcFlag unused = BackCalcNone;
    for (qsizetype i = 0; i < responses.size(); ++i)
        xCEs[i] = competitiveConcentration(*this, responses[i], top, bottom, unused);
    return 0;
}

int CurveFit::ConcentrationByOverflowMeasurementCIA(double response, double& conc)
{
    conc = Lowest;
    const qsizetype groups = m_reps.size();
    if (groups < LinePoints) {
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("CurveFit::ConcentrationByOverflowMeasurementCIA not enough points: ")
                + QString::number(groups) + QStringLiteral(" less than required ")
                + QString::number(LinePoints));
        return -1;
    }

    // Every replicate of the three lowest-concentration groups, from the first point up.
    const qsizetype stored = std::min(m_sortCs.size(), m_DEPs.size());
    const qsizetype count = std::min(stored, qsizetype(m_reps[0]) + m_reps[1] + m_reps[2]);
    double b = 0.0, m = 0.0;
    Utils().linearFit(m_sortCs.mid(0, count), m_DEPs.mid(0, count), b, m);

    if (std::fabs(m) > SlopeEpsilon) {
        const double e = (response - b) / m;
        if (e < Lowest || e > Highest) {
            AlgLogger::write(AlgLogger::Warning,
                lineText("ConcentrationByOverflowMeasurement over max: ", e, response, m, b));
        } else {
            conc = e;
            AlgLogger::write(
                AlgLogger::Info, lineText("ConcentrationByOverflowMeasurement extrop: ", e, response, m, b));
        }
    } else {
        AlgLogger::write(
            AlgLogger::Info, lineText("ConcentrationByOverflowMeasurement extrop: ", Lowest, response, m, b));
    }
    return 0;
}

int CurveFit::ConcentrationByUnderflowMeasurementCIA(double response, double& conc)
{
    conc = Lowest;
    const qsizetype groups = m_reps.size();
    if (groups < LinePoints) {
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("CurveFit::ConcentrationByUnderflowMeasurementCIA not enough points: ")
                + QString::number(groups) + QStringLiteral(" less than required ")
                + QString::number(LinePoints));
        return -1;
    }

    // Every replicate of the three highest-concentration groups, from the last point down.
    const qsizetype stored = std::min(m_sortCs.size(), m_DEPs.size());
    const qsizetype count
        = std::min(stored, qsizetype(m_reps[groups - 1]) + m_reps[groups - 2] + m_reps[groups - 3]);
    QList<double> x, y;
    x.reserve(count);
    y.reserve(count);
    for (qsizetype i = stored - 1; i >= stored - count; --i) {
        x.append(m_sortCs[i]);
        y.append(m_DEPs[i]);
    }
    double b = 0.0, m = 0.0;
    Utils().linearFit(x, y, b, m);

    if (std::fabs(m) > SlopeEpsilon) {
        const double e = (response - b) / m;
        if (e >= Highest || e < Lowest) {
            conc = Highest;
            AlgLogger::write(AlgLogger::Warning,
                lineText(
                    "ConcentrationByUnderflowMeasurementCIA under min or over max: ", e, response, m, b));
        } else {
            conc = e;
            AlgLogger::write(AlgLogger::Info,
                lineText("ConcentrationByUnderflowMeasurementCIA extrop: ", e, response, m, b));
        }
    } else {
        conc = Highest;
        AlgLogger::write(AlgLogger::Warning,
            lineText(
                "ConcentrationByUnderflowMeasurementCIA under min or over max: ", Highest, response, m, b));
    }
    return 0;
}
