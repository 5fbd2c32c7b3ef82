// Concentrations read from a fitted curve: the samples of a plate (with blending, intervals and
// flags) and the standards of the fit itself.

#include "CurveFit.h"
#include "CurveFitSupport.h"

#include <cmath>
#include <limits>

using namespace CurveFitSupport;

namespace {

constexpr double Highest = 1e7;
constexpr double Lowest = 1e-5;
// With a top of 1000, responses above 900 have their curve reading compared with the overflow
// line.
constexpr double TopPartFraction = 0.9;
constexpr double SameConcentration = 1.1920928955078125e-07; // 2^-23
constexpr double SameResponse = 1e-4;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Both estimates of a response in the top part of the curve and the one kept.
struct TopEstimate
{
    double curve = Highest; // read from the curve; the limit when the response is at or above top
    double line = -1.0; // from the overflow line
    double leRecovery = NaN;
    double scRecovery = NaN;
    double kept = Highest;
    bool lineKept = false;
    bool inverseFailed = false;
};

// hasReference: recoveries divide by reference; otherwise they are the fixed 100 and 1000,
// so that the line wins.
TopEstimate estimateTop(CurveFit& curve, double v, double top, bool hasReference, double reference)
{
    // A response at or above top is not inverted, so its curve estimate stays at the upper limit.
    TopEstimate t;
    if (top > v)
        t.inverseFailed = curve.ConcentrationByFittedCurve(v, t.curve) != 0;
    // Without a line the curve estimate is kept, and both recoveries stay NaN.
    if (curve.ConcentrationByOverflowMeasurement(v, t.line) != 0) {
        t.kept = t.curve;
        return t;
    }
    t.leRecovery = hasReference ? t.line * 100.0 / reference : 100.0;
    t.scRecovery = hasReference ? t.curve * 100.0 / reference : 1000.0;
    // On a tie the line wins.
    t.lineKept = !(std::fabs(t.leRecovery - 100.0) > std::fabs(t.scRecovery - 100.0));
    // The comparison above is negated, so a recovery that is NaN also keeps the line.
    t.kept = t.lineKept ? t.line : t.curve;
    return t;
}

QString topPartLine(const char* tag, double c, const TopEstimate& t, double concUpper, double respLower,
    double v, double top, double bottom)
{
    return QStringLiteral("CurveFit::ConcentrationByFittedCurve(") + QLatin1String(tag)
        + QStringLiteral(") LE VS SC for ci=") + num(c) + QStringLiteral(" bc conc= ") + num(t.kept)
        + QStringLiteral(" topBFConc=") + num(t.curve) + QStringLiteral(" topLinearExtrapConc=") + num(t.line)
        + QStringLiteral(" conc_ul=") + num(concUpper) + QStringLiteral(" resp_ll=") + num(respLower)
        + QStringLiteral(" uDEPp[i]=") + num(v) + QStringLiteral(" top=") + num(top)
        + QStringLiteral(" bottom=") + num(bottom) + QStringLiteral(" le_rr=") + num(t.leRecovery)
        + QStringLiteral(" sc_rr=") + num(t.scRecovery);
}

} // namespace

FittedConcFlag CurveFit::concentrationFlag(double conc) const
{
    // A concentration that is not a number is no value at all, whatever the limits say.
    if (std::isnan(conc))
        return FitConcNoValue;
    // The detection limit is tested before the quantification limit, so the lower one is reported.
    // With limits 0.5 and 1, a concentration of 0.3 is below LOD and 0.7 is below LLOQ.
    if (m_xLOD > 0.0 && m_xLOD > conc)
        return FitConcBelowLOD;
    // A negative LLOQ flags each concentration that gets this far, while an LLOQ of 0 switches the
    // test off.
    if (m_xLLOQ < 0.0 || (m_xLLOQ > 0.0 && m_xLLOQ > conc))
        return FitConcBelowLLOQ;
    if (conc > Highest)
        return FitConcAboveMax;
    return FitConcNone;
}

bool CurveFit::IsSameAsStandardResponse(double response, int index)
{
    // Finds the group holding the well at index, then compares the response with that group's
    // replicates only. With groups of two wells, index 3 belongs to the second group, since 2 + 2
    // > 3.
    const GroupLayout groups(m_reps, m_DEPs.size());
    for (int g = 0; g < groups.count(); ++g) {
        if (groups.wellsBefore(g) + groups.size(g) > index) {
            for (qsizetype i = groups.begin(g); i < groups.end(g); ++i)
                if (std::fabs(response - m_DEPs[i]) < SameResponse)
                    return true;
            return false;
        }
    }
    return false;
}

int CurveFit::ConcentrationByFittedCurveDirect(const QList<double>& DEs, const QList<double>& EPs,
    const QList<double>& expectedConcs, double significance, QList<double>& blendedDEPs, QList<double>& xCEs,
    QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
    QList<BackCalcFlag>& BCFlags)
{
    Q_UNUSED(EPs);
    Q_UNUSED(expectedConcs);
    Q_UNUSED(significance);
    const qsizetype n = DEs.size();
    concIntervals.resize(n);
    xCEs.resize(n);
    FCFlags.resize(n);
    BCFlags.resize(n);
    int result = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The DE response is passed through unscaled, and no interval is computed, so both ends
        // are 0.
        blendedDEPs.append(DEs[i]);
        BCFlags[i] = BackCalcNone;
        concIntervals[i] = { 0.0, 0.0 };
        // A model that cannot invert (a spline whose fit failed) is not read as if it had.
        if (ConcentrationByFittedCurve(DEs[i], xCEs[i]) != 0)
            result = -1;
        FCFlags[i] = concentrationFlag(xCEs[i]);
    }
    return result;
}

int CurveFit::ConcentrationByFittedCurve(const QList<double>& DEs, const QList<double>& EPs,
    const QList<double>& expectedConcs, double significance, QList<double>& blendedDEPs, QList<double>& xCEs,
    QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
    QList<BackCalcFlag>& BCFlags)
{
    // Every sample needs its EP and its expected concentration; shorter lists are refused
    // rather than read past their end.
    if (EPs.size() < DEs.size() || expectedConcs.size() < DEs.size())
        return -1;
    const CurveTypeTraits& traits = curveTypeTraits(m_scType);
    if (!traits.isLogistic())
        return ConcentrationByFittedCurveDirect(
            DEs, EPs, expectedConcs, significance, blendedDEPs, xCEs, concIntervals, FCFlags, BCFlags);

    double top = 0.0, bottom = 0.0, mConc = 0.0, mDEP = 0.0, mRatio = 0.0;
    GetFitStatistics(&top, &bottom, &mConc, &mDEP, &mRatio);
    const bool twoComponent = traits.form == CurveForm::TwoComponentLogistic;

    const qsizetype n = DEs.size();
    // The blended list is appended to rather than resized, so entries the caller already had stay
    // in place and this call's values start at this offset.
    const qsizetype firstBlended = blendedDEPs.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A known concentration, zero included, is compared with the crossover concentration. An
        // unknown sample is placed by its EP response against the crossover response instead.
        // Equality goes to DE for a one-component curve and to EP for a two-component one.
        const double c = expectedConcs[i];
        bool useDE;
        if (c >= 0.0)
            useDE = twoComponent ? mConc > c : mConc >= c;
        else // unknown sample, or an expected concentration that is not a number
            useDE = twoComponent ? mDEP > EPs[i] : mDEP >= EPs[i];
        // The ratio brings DE onto the EP scale: with a ratio of 2, a DE of 100 becomes 200.
        blendedDEPs.append(useDE ? mRatio * DEs[i] : EPs[i]);
    }

    concIntervals.resize(n);
    xCEs.resize(n);
    FCFlags.resize(n);
    BCFlags.resize(n);

    // With no standards this is NaN, which makes the comparison with the highest concentration
    // false.
    const double concUpper = m_sortCs.isEmpty() ? NaN : m_sortCs.last();
    const double respLower = TopPartFraction * top;
    const int topStandard = int(m_DEPs.size()) - 1;
    int result = 0;
    // A failed inversion sets the return code but does not stop the loop, so later samples are
    // still processed.
    auto inverse = [&](double v, double& conc) {
        if (ConcentrationByFittedCurve(v, conc) != 0)
            result = -1;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const double v = blendedDEPs[firstBlended + i];
        const double c = expectedConcs[i];
        BCFlags[i] = BackCalcNone;
        FCFlags[i] = FitConcNone;
        // The interval inverts the response plus and minus its square root: 400 gives 380 and 420.
        // A negative response makes both ends NaN before inversion.
        const double spread = std::sqrt(v);
        inverse(v - spread, concIntervals[i].first);
        inverse(v + spread, concIntervals[i].second);

        // An unknown sample that matches a replicate of the highest standard is treated like that
        // standard and takes its concentration as the reference for the recoveries.
        const bool unknownSameAsStandard = c < 0.0 && IsSameAsStandardResponse(v, topStandard);
        const bool topPart
            = std::fabs(c - concUpper) < SameConcentration || v > respLower || unknownSameAsStandard;
        if (topPart) {
            const bool hasReference = c > 0.0 || unknownSameAsStandard;
            const TopEstimate t = estimateTop(*this, v, top, hasReference, c > 0.0 ? c : concUpper);
            if (t.inverseFailed)
                result = -1;
            xCEs[i] = t.kept;
            if (t.lineKept)
                BCFlags[i] = BackCalcNearTopExtrapolated;
            // Tested after the line flag so that a response at or above top is reported as above
            // the curve even when the line was kept.
            if (v >= top)
                BCFlags[i] = BackCalcAboveCurve;
            AlgLogger::write(AlgLogger::Info, [&] {
                return topPartLine("FROM UI", c, t, concUpper, respLower, v, top, bottom)
                    + QStringLiteral(" bUnknownSameAsStandard=")
                    + QString::number(unknownSameAsStandard ? 1 : 0);
            });
        } else if (bottom >= v) {
            if (ConcentrationByUnderflowMeasurement(v, xCEs[i]) != 0)
                xCEs[i] = Lowest;
            BCFlags[i] = BackCalcBelowCurve;
        } else if (v >= top) {
            // Reached only when top is zero or negative, since a response at or above a positive
            // top already exceeds 0.9 of it. With top -10 the bound is -9, and -9.5 lands here.
            if (ConcentrationByOverflowMeasurement(v, xCEs[i]) != 0)
                xCEs[i] = Highest;
            BCFlags[i] = BackCalcAboveCurve;
        } else {
            inverse(v, xCEs[i]);
        }
        FCFlags[i] = concentrationFlag(xCEs[i]);
    }
    return result;
}

int CurveFit::ConcentrationByFittedCurve(const QList<double>& DEPs, QList<double>& xCEs)
{
    const qsizetype n = DEPs.size();
    xCEs.resize(n);
    int result = 0;
    auto inverse = [&](double v, double& conc) {
        if (ConcentrationByFittedCurve(v, conc) != 0)
            result = -1;
    };
    if (!curveTypeTraits(m_scType).isLogistic()) {
        for (qsizetype i = 0; i < n; ++i)
            inverse(DEPs[i], xCEs[i]);
        return result;
    }

    double top = 0.0, bottom = 0.0, mConc = 0.0, mDEP = 0.0, mRatio = 0.0;
    GetFitStatistics(&top, &bottom, &mConc, &mDEP, &mRatio);
    const double concUpper = m_sortCs.isEmpty() ? NaN : m_sortCs.last();
    const double respLower = TopPartFraction * top;

    for (qsizetype i = 0; i < n; ++i) {
        const double v = DEPs[i];
        // Responses are paired by position with the sorted standard concentrations. Past their end
        // the concentration is NaN, so only the response can put the entry in the top part.
        const double c = i < m_sortCs.size() ? m_sortCs[i] : NaN;
        if (std::fabs(c - concUpper) < SameConcentration || v > respLower) {
            // The standard's own concentration is the reference. At concentration 0 there is none,
            // so the line wins whenever it can be formed.
            const TopEstimate t = estimateTop(*this, v, top, c > 0.0, c);
            if (t.inverseFailed)
                result = -1;
            xCEs[i] = t.kept;
            AlgLogger::write(AlgLogger::Info,
                [&] { return topPartLine("Internal", c, t, concUpper, respLower, v, top, bottom); });
        } else if (bottom >= v) {
            if (ConcentrationByUnderflowMeasurement(v, xCEs[i]) != 0)
                xCEs[i] = Lowest;
        } else if (v >= top) {
            if (ConcentrationByOverflowMeasurement(v, xCEs[i]) != 0)
                xCEs[i] = Highest;
        } else {
            inverse(v, xCEs[i]);
        }
    }
    return result;
}
