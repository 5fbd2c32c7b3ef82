// Plate LOD, MDC and the slopes of the low standards and of the fitted curve.

#include "CurveFit.h"
#include "CurveFitSupport.h"

#include "Utils.h"

#include <cmath>
#include <limits>

using namespace CurveFitSupport;

namespace {

// The anchor overload's LOD multiplier, fixed unlike the configurable LoD coefficient.
constexpr double AnchorSdMultiplier = 2.0;
// Serves both as the minimum number of standards and as the number of groups in the anchor line,
// so changing it alters that fit too.
constexpr int FewestGroups = 4;

// Line through wells [first, first + count) of the lists, clipped to the wells that exist.
void lineThrough(const QList<double>& x, const QList<double>& y, qsizetype first, qsizetype count,
    double& intercept, double& slope)
{
    const qsizetype n = std::min(x.size(), y.size());
    // The start is clipped first because the room left for count depends on it: with 10 wells,
    // start 8 and count 5 fit only wells 8 and 9. A start at the end leaves empty lists for
    // linearFit.
    first = std::clamp<qsizetype>(first, 0, n);
    count = std::clamp<qsizetype>(count, 0, n - first);
    Utils().linearFit(x.mid(first, count), y.mid(first, count), intercept, slope);
}

// What both plate-LOD rules take from the standards and the settings.
struct PlateBlank
{
    qsizetype lodWells; // wells of groups 0, 1 and 2
    double mean;
    double sd;
    double firstConc;
    double mddCoeff;
    double lodCoeff;
};

// Needs at least one group and one concentration, because it reads group 0 and the first list
// entry. Both callers return early when either is missing.
PlateBlank plateBlankOf(const GroupLayout& groups, const QList<double>& responses,
    const QList<double>& concentrations, const QuantitativeAnalysisParams* params)
{
    const QuantitativeAnalysisParams defaults;
    // With counts 2, 2, 3, 3 the LOD wells are the first 7; with fewer than three groups all of
    // their wells are taken.
    return { groups.wellsBefore(std::min(groups.count(), 3)), groups.mean(0, responses),
        groups.sd(0, responses), concentrations.first(), params ? params->mddCoeff : defaults.mddCoeff,
        params ? params->lodCoeff : defaults.lodCoeff };
}

// An MDC at or beyond the concentration limits (or not a number), or one without a blank
// below the first non-blank standard, is not available.
double availableMdc(double mdc, double firstConc, double firstNonblankConc)
{
    // A NaN fails the comparisons and so becomes -1 as well. With a blank at 0 and a first
    // non-blank standard at 1, an MDC of 0.5 is kept; if the list starts at 1, the same 0.5 is
    // dropped.
    return mdc < 1e7 && mdc > 1e-5 && firstConc < firstNonblankConc ? mdc : -1.0;
}

} // namespace

int CurveFit::CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
    const QList<unsigned char>& replicateCounts, double& lod, double& lodSlope, double& curveSlope)
{
    // The early returns below leave these at -1 and do not touch curveSlope. This overload does
    // not write m_xLOD or m_xMDC either.
    lod = -1.0;
    lodSlope = -1.0;
    const GroupLayout groups(replicateCounts, responses.size());
    if (groups.count() < FewestGroups) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlope: not enough standard points=")
                + QString::number(groups.count()));
        return 0;
    }

    QList<double> x, y;
    // The line goes through one mean per group, so a group with more replicates weighs no more
    // than the others.
    for (int g = 0; g < FewestGroups; ++g) {
        x.append(groups.firstValue(g, concentrations));
        y.append(groups.mean(g, responses));
    }
    double intercept = 0.0;
    Utils().linearFit(x, y, intercept, lodSlope);

    // From here on lodSlope already holds the fitted slope, so a return below reports a real slope
    // beside an LOD of -1.
    const double c0 = x[0];
    if (c0 > 0.001) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral(" The first anchor standard pt is not blank with concentration ") + num(c0));
        return 0;
    }
    // A single well shows no spread, so the blank's standard deviation needs two replicates.
    if (groups.size(0) < 2) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral(" The first anchor standard pt has  ") + QString::number(groups.size(0))
                + QStringLiteral(" replicates less than required ") + QString::number(2));
        return 0;
    }
    // The nudge follows the sign of the slope, so it moves the divisor away from zero and cannot
    // cancel a small negative slope.
    const double d = lodSlope >= 0.0 ? lodSlope + 1e-7 : lodSlope - 1e-7;
    // Finds where the line reaches the blank mean plus two standard deviations. Mean 10, deviation
    // 1, intercept 9 and slope 3 give (10 + 2 - 9) / 3 = 1.
    lod = (y[0] + AnchorSdMultiplier * groups.sd(0, responses) - intercept) / d;
    return CalculateCurveSlope(curveSlope);
}

int CurveFit::CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
    const QList<unsigned char>& replicateCounts, double firstNonblankConc, int deThreshold, double& lod,
    double& slopeDEs)
{
    // The members are reset before any return, so values from an earlier plate do not survive a
    // call that stops early.
    lod = -1.0;
    m_xLOD = -1.0;
    m_xMDC = -1.0;
    slopeDEs = -1.0;
    const GroupLayout groups(replicateCounts, responses.size());
    const int G = groups.count();
    if (G == 0 || responses.isEmpty() || concentrations.isEmpty())
        return 0; // nothing to measure; the fit before this never sends it

    // Counts groups whose mean response is within the threshold; a threshold below 1 lets every
    // group through. Means 5, 20, 90, 400 and 2000 with threshold 500 give 4. The count is later
    // used as a group index, which presumes that the qualifying groups come first in the list.
    int qualified = 0;
    for (int g = 0; g < G; ++g)
        if (deThreshold < 1 || groups.mean(g, responses) <= deThreshold)
            ++qualified;
    const PlateBlank blank = plateBlankOf(groups, responses, concentrations, m_params);
    const qsizetype lodWells = blank.lodWells;
    const double meanBlank = blank.mean, stdBlank = blank.sd, firstConc = blank.firstConc;

    // Reads the MDC back from the fitted curve, so the fit has to come first. The return code is
    // not needed: a NaN from a curve that was not fitted is turned into -1 by availableMdc. This
    // happens before the group count check, so three standards can still have an MDC.
    ConcentrationByFittedCurve(meanBlank + blank.mddCoeff * stdBlank, m_xMDC);
    m_xMDC = availableMdc(m_xMDC, firstConc, firstNonblankConc);

    if (G < FewestGroups) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlope: not enough standard points=")
                + QString::number(G));
        return 0;
    }

    // This line uses the single wells of the first three groups, not their means. With coefficient
    // 3, blank mean 10, deviation 2, intercept 9 and slope 7 the LOD is (6 + 10 - 9) / 7 = 1. A
    // slope of 0 passes the test, and the 1e-7 then keeps the division defined.
    double lodIntercept = 0.0, lodSlope = 0.0;
    lineThrough(concentrations, responses, 0, lodWells, lodIntercept, lodSlope);
    if (lodSlope < 0.0)
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlope: LOD Slope is negative=") + num(lodSlope)
                + QStringLiteral(" intercept=") + num(lodIntercept));
    else
        lod = (blank.lodCoeff * stdBlank + meanBlank - lodIntercept) / (lodSlope + 1e-7);

    // The negated comparison also turns away a NaN concentration. A negative slope arrives here
    // with lod still at -1, so it logs this warning after its own.
    if (!(firstConc < firstNonblankConc) || groups.size(0) < 2 || lod < 0.0) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("The blank standard has nonzero concentration ") + num(firstConc)
                + QStringLiteral(" and/or the blank group has ") + QString::number(groups.size(0))
                + QStringLiteral(" replicates less than required ") + QString::number(2));
        lod = -1.0;
    }
    // CalculateStdGoF compares its LLOQ with this member, so it has to run after this method.
    m_xLOD = lod;

    // Three qualifying groups are the least for the slope; otherwise slopeDEs stays at -1, while
    // the LOD and MDC found above remain valid.
    if (qualified > 2) {
        // Stays at G when no group reaches the first non-blank concentration, which makes the well
        // count below 0.
        int firstGroup = G;
        for (int g = 0; g < G; ++g)
            if (groups.firstValue(g, concentrations) >= firstNonblankConc) {
                firstGroup = g;
                break;
            }
        // Counts the wells from the first non-blank group up to the last qualifying one. With
        // duplicates, first group 1 and four qualifying groups this is 8 - 2 = 6. The test avoids
        // a negative count when the blanks reach past the qualifying groups.
        const qsizetype slopeWells
            = firstGroup < qualified ? groups.wellsBefore(qualified) - groups.wellsBefore(firstGroup) : 0;
        // Searches the wells directly, so it is the start that belongs to slopeWells as long as
        // the concentrations follow the replicate layout. If none qualifies it stays at the list's
        // end, and lineThrough gets an empty range.
        qsizetype firstWell = concentrations.size();
        for (qsizetype i = 0; i < concentrations.size(); ++i)
            if (concentrations[i] >= firstNonblankConc) {
                firstWell = i;
                break;
            }
        double slopeIntercept = 0.0;
        lineThrough(concentrations, responses, firstWell, slopeWells, slopeIntercept, slopeDEs);
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral(" CurveFit::CalculatePlateLoDSlope: tol_stds=") + QString::number(G)
                + QStringLiteral(" eff Stds=") + QString::number(qualified) + QStringLiteral(" thresholdDEs=")
                + QString::number(deThreshold) + QStringLiteral(" lod_slope_pts=")
                + QString::number(responses.size()) + QStringLiteral(" lod_pts=") + QString::number(lodWells)
                + QStringLiteral(" slope_std_pts=") + QString::number(qualified)
                + QStringLiteral(" slope_rep_pts=") + QString::number(slopeWells)
                + QStringLiteral(" meanBlank=") + num(meanBlank) + QStringLiteral(" stdBlank=")
                + num(stdBlank) + QStringLiteral(" anchor or blank conc=") + num(firstConc)
                + QStringLiteral(" slopeDEs=") + num(slopeDEs) + QStringLiteral(" slope_int=")
                + num(slopeIntercept) + QStringLiteral("\n") + QStringLiteral(" lodSlope=") + num(lodSlope)
                + QStringLiteral(" lod_int=") + num(lodIntercept) + QStringLiteral(" LOD=") + num(lod)
                + QStringLiteral(" m_xLOD=") + num(m_xLOD) + QStringLiteral(" m_xMDC=") + num(m_xMDC);
        });
    } else {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlope: not enough qualified pts=")
                + QString::number(qualified) + QStringLiteral(" out of standards=") + QString::number(G));
    }
    return 0;
}

// Counterpart of the method above for falling curves: the limits lie below the blank mean and the
// low-standard slope has to be negative. It takes no response threshold.
int CurveFit::CalculatePlateLoDSlopeCIA(const QList<double>& responses, const QList<double>& concentrations,
    const QList<unsigned char>& replicateCounts, double firstNonblankConc, double& lod, double& slopeDEs)
{
    lod = -1.0;
    m_xLOD = -1.0;
    m_xMDC = -1.0;
    // Infinity marks a slope that was not computed, since -1 is an ordinary slope on a falling
    // curve.
    slopeDEs = std::numeric_limits<double>::infinity();
    const GroupLayout groups(replicateCounts, responses.size());
    const int G = groups.count();
    if (G == 0 || responses.isEmpty() || concentrations.isEmpty())
        return 0;

    const PlateBlank blank = plateBlankOf(groups, responses, concentrations, m_params);
    const qsizetype lodWells = blank.lodWells;
    const double meanBlank = blank.mean, stdBlank = blank.sd, firstConc = blank.firstConc;
    const double lodCoeff = blank.lodCoeff;

    // A falling curve: the MDC response lies below the blank.
    ConcentrationByFittedCurve(meanBlank - blank.mddCoeff * stdBlank, m_xMDC);
    // As in the rising case, the MDC is settled before the group count check and may exist without
    // an LOD.
    m_xMDC = availableMdc(m_xMDC, firstConc, firstNonblankConc);

    if (G < FewestGroups) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlopeCIA: not enough standard points=")
                + QString::number(G));
        return 0;
    }

    double lodIntercept = 0.0, lodSlope = 0.0;
    lineThrough(concentrations, responses, 0, lodWells, lodIntercept, lodSlope);
    // A flat or rising line through the low standards gives no LOD; lod and m_xLOD then keep the
    // -1 set at the start.
    if (lodSlope >= 0.0) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculatePlateLoDSlopeCIA: LOD Slope is non-negative=") + num(lodSlope)
                + QStringLiteral(" intercept=") + num(lodIntercept));
    } else {
        // The signs are mirrored: the deviation is subtracted, and the nudge pushes the negative
        // slope further from zero. Mean 1000, coefficient 3, deviation 20, intercept 990 and slope
        // -50 give (1000 - 60 - 990) / -50 = 1.
        lod = (meanBlank - lodCoeff * stdBlank - lodIntercept) / (lodSlope - 1e-7);
        if (!(firstConc < firstNonblankConc) || groups.size(0) < 2 || lod < 0.0) {
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("The blank standard has nonzero concentration ") + num(firstConc)
                    + QStringLiteral(" and/or the blank group has ") + QString::number(groups.size(0))
                    + QStringLiteral(" replicates less than required ") + QString::number(2)
                    + QStringLiteral(" computed LOD=") + num(lod));
            lod = -1.0;
        }
        m_xLOD = lod;
    }

    double slopeIntercept = 0.0;
    // The reported slope covers all wells, blank included, and is computed even when the LOD was
    // refused.
    lineThrough(concentrations, responses, 0, responses.size(), slopeIntercept, slopeDEs);
    AlgLogger::write(AlgLogger::Info, [&] {
        return QStringLiteral("CurveFit::CalculatePlateLoDSlopeCIA for tol_stds=") + QString::number(G)
            + QStringLiteral(" lod_slope_pts=") + QString::number(responses.size())
            + QStringLiteral(" lod_pts=") + QString::number(lodWells) + QStringLiteral(" meanBlank=")
            + num(meanBlank) + QStringLiteral(" stdBlank=") + num(stdBlank) + QStringLiteral(" slopeDEs=")
            + num(slopeDEs) + QStringLiteral(" slope_intercept=") + num(slopeIntercept) + QStringLiteral("\n")
            + QStringLiteral(" lodSlope=") + num(lodSlope) + QStringLiteral(" lod_int=") + num(lodIntercept)
            + QStringLiteral(" allowedStdBlank=") + num(lodCoeff * stdBlank) + QStringLiteral(" LOD=")
            + num(lod) + QStringLiteral(" m_xLOD=") + num(m_xLOD) + QStringLiteral(" m_xMDC=") + num(m_xMDC);
    });
    return 0;
}

int CurveFit::CalculateCurveSlope(double& slope)
{
    // The values come from the curve's own GetModelParameters, so the model has to be fitted
    // before this call.
    double top = 0.0, bottom = 0.0, ec50 = 0.0, hill = 0.0, asymmetry = 0.0;
    GetModelParameters(&top, &bottom, &ec50, &hill, &asymmetry);
    // Slope of a four-parameter logistic at its midpoint: top 1000, bottom 0, hill 1 and EC50 50
    // give 1000 / 200 = 5.
    slope = (top - bottom) * hill / (4.0 * ec50);
    // Types without the EC50 asymmetry trait keep this slope, as does an asymmetry of exactly 1.
    if (asymmetry == 1.0 || !curveTypeTraits(m_scType).ec50Asymmetry)
        return 0;
    const double g = 1.0 / (asymmetry + 1e-7);
    const double base = std::pow(2.0, g);
    // A negative asymmetry makes base smaller than 1, so pow gets a negative first argument and
    // usually returns NaN. The check below then leaves the slope as it was.
    const double power = std::pow(base - 1.0, 1.0 - 1.0 / (hill + 1e-7));
    const double half = std::pow(2.0, -1.0 - g);
    const double factor = power * half;
    // A domain or range error of pow shows as a result that is not finite.
    if (std::isfinite(base) && std::isfinite(power) && std::isfinite(half) && std::isfinite(factor)
        && factor >= 0.0)
        slope *= factor;
    return 0;
}
