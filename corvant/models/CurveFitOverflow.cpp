// Concentrations of responses beyond the ends of a fitted curve, from a straight line through
// the three standard groups at that end.

#include "CurveFit.h"
#include "CurveFitSupport.h"

#include "Utils.h"

#include <cmath>

using namespace CurveFitSupport;

namespace {

// The line uses three groups, but a fourth is required before either end is extrapolated.
constexpr int FewestGroups = 4;
constexpr double Highest = 1e7;
constexpr double Lowest = 1e-5;
constexpr double FlatSlope = 1.1920928955078125e-07; // 2^-23

QString lineFields(const char* label, double estimate, double response, double slope, double intercept)
{
    return QLatin1String(label) + num(estimate) + QStringLiteral(" for yDEP: ") + num(response)
        + QStringLiteral(" with slope: ") + num(slope) + QStringLiteral(" intercept: ") + num(intercept);
}

} // namespace

// Presets conc to Highest, so a caller that gets -1 still holds the upper limit. Otherwise it
// inverts the line through the last three groups and clamps the estimate to Lowest..Highest,
// returning 0 even when clamped.
int CurveFit::ConcentrationByOverflowMeasurement(double response, double& conc)
{
    conc = Highest;
    // Sized by the shorter list, so a group index is valid in both; linesUp then requires the
    // counts to add up to exactly that size.
    const GroupLayout groups(m_reps, std::min(m_sortCs.size(), m_DEPs.size()));
    const int G = groups.count();
    // Counts that do not cover the stored points leave no reliable top groups either.
    if (G < FewestGroups || !groups.linesUp()) {
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral("CurveFit::ConcentrationByOverflowMeasurement not enough points: ")
                + QString::number(G) + QStringLiteral(" less than required ") + QString::number(FewestGroups);
        });
        return -1;
    }

    QList<double> x, y;
    // With six groups this takes 5, 4 and 3, pairing each group's last concentration with its mean
    // response.
    for (int g = G - 1; g >= G - 3; --g) {
        x.append(groups.lastValue(g, m_sortCs));
        y.append(groups.mean(g, m_DEPs));
    }
    double b = 0.0, m = 0.0;
    Utils().linearFit(x, y, b, m);
    // The offset follows the sign of the slope, so it always moves the divisor away from zero. A
    // slope of -2e-7 becomes -3e-7, where adding would have shrunk it to -1e-7; a zero slope
    // divides by 1e-7.
    const double e = m < 0.0 ? (response - b) / (m - 1e-7) : (response - b) / (m + 1e-7);
    if (e > Highest) {
        conc = Highest;
        AlgLogger::write(AlgLogger::Warning,
            lineFields("ConcentrationByOverflowMeasurement over max: ", e, response, m, b));
    } else if (e < Lowest) {
        conc = Lowest;
        AlgLogger::write(AlgLogger::Warning,
            lineFields("ConcentrationByOverflowMeasurement under min: ", e, response, m, b));
    } else {
        conc = e;
        AlgLogger::write(AlgLogger::Info,
            [&] { return lineFields("ConcentrationByOverflowMeasurement extrop: ", e, response, m, b); });
    }
    return 0;
}

// Presets conc to Lowest and replaces it only with an estimate inside the range, so a return of 0
// does not tell an extrapolated value from the limit.
int CurveFit::ConcentrationByUnderflowMeasurement(double response, double& conc)
{
    conc = Lowest;
    const GroupLayout groups(m_reps, std::min(m_sortCs.size(), m_DEPs.size()));
    const int G = groups.count();
    if (G < FewestGroups || !groups.linesUp()) {
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral("CurveFit::ConcentrationByUnderflowMeasurement not enough points: ")
                + QString::number(G) + QStringLiteral(" less than required ") + QString::number(FewestGroups);
        });
        return -1;
    }

    QList<double> x, y;
    for (int g = 0; g < 3; ++g) {
        x.append(groups.firstValue(g, m_sortCs));
        y.append(groups.mean(g, m_DEPs));
    }
    double b = 0.0, m = 0.0;
    Utils().linearFit(x, y, b, m);
    // The divisor is known to be positive and above FlatSlope here, so no offset is needed as in
    // the overflow case.
    if (m > FlatSlope) {
        const double e = (response - b) / m;
        // Both out-of-range sides leave conc at Lowest, including an estimate of exactly Highest.
        // With b=10 and m=4, response 12 gives 0.5 and is kept, while response 8 gives -0.5 and
        // yields 1e-5.
        if (e < Lowest || e >= Highest) {
            AlgLogger::write(AlgLogger::Warning,
                lineFields("ConcentrationByUnderflowMeasurement under min or over max: ", e, response, m, b));
        } else {
            conc = e;
            AlgLogger::write(AlgLogger::Info, [&] {
                return lineFields("ConcentrationByUnderflowMeasurement extrop: ", e, response, m, b);
            });
        }
    } else {
        // A flat or falling line (or one that is not a number) gives no estimate.
        AlgLogger::write(AlgLogger::Info, [&] {
            return lineFields("ConcentrationByUnderflowMeasurement extrop: ", Lowest, response, m, b);
        });
    }
    return 0;
}
