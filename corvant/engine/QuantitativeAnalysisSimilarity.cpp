// Parallel-line comparison of a test curve with a reference curve on the log-log scale, and the
// relative potency with its confidence limits by Fieller's theorem.

#include "QuantitativeAnalysis.h"

#include "AlgConfig.h"
#include "AlgLogger.h"
#include "CurveFit.h"
#include "Distributions.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Threshold below which the reference slope, the equivalence margin e and the quadratic term f2
// are treated as zero.
constexpr double FloatEpsilon = 1.1920928955078125e-7;
constexpr double DoubleEpsilon = 2.220446049250313e-16;
constexpr double NoWindow = 100000.0; // a slope difference this large is never chosen

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// False as soon as one value is NaN or infinite, which lets the caller test a whole set of
// statistics at once.
bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool spansALine(const QList<double>& x)
{
    // The size test comes first, so the iterators dereferenced below point at real elements.
    if (x.size() < 3)
        return false;
    const auto [low, high] = std::minmax_element(x.cbegin(), x.cend());
    return *low < *high;
}

// One curve's segment: points lie group after group, reps[g] of them in group g.
struct Segment
{
    // These are references, so trim shortens the caller's own lists.
    QList<unsigned char>& reps;
    QList<double>& x;
    QList<double>& y;

    // Index of the first point of each group, and one past the last; never beyond the points held.
    std::vector<qsizetype> offsets() const
    {
        // With reps {3, 2, 3} and eight points the result is {0, 3, 5, 8}; with only seven points
        // the last entry is 7. The extra entry at the end lets the range of groups [a, b) be read
        // as at[a] to at[b] without a special case for the last group.
        const qsizetype points = std::min(x.size(), y.size());
        std::vector<qsizetype> at(size_t(reps.size()) + 1, 0);
        for (qsizetype g = 0; g < reps.size(); ++g)
            at[size_t(g) + 1] = std::min(points, at[size_t(g)] + reps[g]);
        return at;
    }

    // Slope of the line through the points of groups [first, end).
    double slope(const std::vector<qsizetype>& at, qsizetype first, qsizetype end) const
    {
        // The offsets are passed in so that a scan over many windows computes them once. They must
        // come from this segment in its present state, since trim makes earlier ones stale.
        const qsizetype from = at[size_t(first)], count = at[size_t(end)] - from;
        double intercept = 0.0, m = 0.0;
        Utils().linearFit(x.mid(from, count), y.mid(from, count), intercept, m);
        return m;
    }

    // Drops `high` groups from the high-concentration end, then `low` from the low end.
    void trim(qsizetype high, qsizetype low)
    {
        // The offsets are taken once, before anything is removed. Cutting the high end first
        // leaves the early offsets valid, so at[low] can still be used. With reps {3, 3, 2, 3, 3},
        // high = 1 and low = 1, the lists shrink from 14 to 11 points, then lose the first 3,
        // which leaves 8 points and reps {3, 2, 3}. The sum of high and low must not exceed the
        // number of groups.
        std::vector<qsizetype> at = offsets();
        const qsizetype kept = reps.size() - high;
        const qsizetype end = at[size_t(kept)];
        x.resize(std::min(x.size(), end));
        y.resize(std::min(y.size(), end));
        reps.resize(kept);
        const qsizetype first = at[size_t(low)];
        x.remove(0, std::min(x.size(), first));
        y.remove(0, std::min(y.size(), first));
        reps.remove(0, low);
    }
};

// Sample variance of y and the sum of squared deviations of x.
void spreadOf(const QList<double>& x, const QList<double>& y, double& yVariance, double& sxx)
{
    // Needs at least two points, because the variance divides by n - 1. It is taken about the mean
    // of y, not about a fitted line, and sxx stays an undivided sum.
    const qsizetype n = std::min(x.size(), y.size());
    double sx = 0.0, sy = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double xMean = sx / double(n), yMean = sy / double(n);
    double syy = 0.0;
    sxx = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        syy += (y[i] - yMean) * (y[i] - yMean);
        sxx += (x[i] - xMean) * (x[i] - xMean);
    }
    yVariance = syy / double(n - 1);
}

// Variances of intercept and slope of the given line y = a + b x, and their covariance.
void lineVariances(const QList<double>& x, const QList<double>& y, double a, double b, double& varIntercept,
    double& varSlope, double& covariance)
{
    // The line is taken as given and not fitted again, so a and b must belong to these same
    // points. Three points and more than one x value are needed, or n - 2 or sxx becomes zero.
    const qsizetype n = std::min(x.size(), y.size());
    double residuals = 0.0, sx = 0.0, sxSquared = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const double r = y[i] - (b * x[i] + a);
        residuals += r * r;
        sx += x[i];
        sxSquared += x[i] * x[i];
    }
    // For x = {1, 2, 3} and y = {1, 2, 4} the line has slope 1.5 and intercept -0.667. The squared
    // residuals add up to 0.167, which is s2 because n - 2 is 1. With sxx = 2 the slope variance
    // is 0.083, the intercept variance 0.389 and the covariance -0.167.
    const double s2 = residuals / double(n - 2);
    const double xMean = sx / double(n);
    double sxx = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sxx += (x[i] - xMean) * (x[i] - xMean);
    varSlope = s2 / sxx;
    varIntercept = sxSquared / double(n) * s2 / sxx;
    covariance = -xMean * s2 / sxx;
}

// Student-t quantile at 0.975 for df degrees of freedom.
double tQuantile975(double df)
{
    // One degree of freedom has a closed form, the tangent noted here, with a value of about
    // 12.706. The comparison uses a tolerance because df arrives as a double.
    if (std::fabs(1.0 - df) < DoubleEpsilon)
        return tanContinuedFraction(1.4922565104551517, 0); // tan(0.475 pi)
    // Two degrees of freedom have a closed form too: 0.95 divided by the root of 2 * 0.975 *
    // 0.025, about 4.303.
    if (std::fabs(2.0 - df) < DoubleEpsilon)
        return 0.95 / sqrtNewton(0.04875000000000004, 1.0);
    return tQuantileStep(0, 1.95, df);
}

} // namespace

int QuantitativeAnalysis::assessCurvesSimilarity(
    QString refID, QString testID, double& relativePotency, SuitabilityTesting& result)
{
    // An unknown ID returns -2 before any output is touched, which sets it apart from the -1 of a
    // comparison that could not be carried out.
    CurveFit* reference = storedCurve(refID);
    if (!reference) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("accessCurvesSimilarity:: No standard curve object found for scID=") + refID);
        return -2;
    }
    CurveFit* test = storedCurve(testID);
    if (!test) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("accessCurvesSimilarity:: No standard curve object found for scID=") + testID);
        return -2;
    }

    // Set before the test, so that a comparison that fails leaves these values behind instead of
    // those from an earlier call. Other members of result are not reset here.
    result.suitable = false;
    result.parallelism = -1.0;
    relativePotency = -1.0;
    if (testEquivalenceSimilarity(reference, test, result) != 0) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("accessCurvesSimilarity:: Failed to test for similarity between refID=") + refID
                + QStringLiteral(" testID=") + testID);
        return -1;
    }
    // A return of 0 means that the comparison was carried out, not that the curves are similar.
    // For curves judged unsuitable the potency is -1 and result.suitable is false.
    relativePotency = result.relativePotency;
    return 0;
}

int QuantitativeAnalysis::testEquivalenceSimilarity(
    CurveFit* reference, CurveFit* test, SuitabilityTesting& result)
{
    // Cleared ahead of the first exit, so each return of -1 leaves the record marked as not
    // suitable.
    result.suitable = false;
    const AlgConfig* config = AlgConfig::instance();
    // Without a configuration the coefficient is 0, which makes the margin e zero further down and
    // so turns the equivalence limits off.
    const double parallelEquivCoef = config ? config->ParallelEquivForRP : 0.0;

    // The models' own types: the summary record carries none.
    if (reference->curveType() != test->curveType()) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("testEquivalenceSimilarity:: Not suitable due to different curve types: ref=")
                + QString::number(reference->curveType()) + QStringLiteral(" test=")
                + QString::number(test->curveType()));
        return -1;
    }

    QList<double> refResponses, refConcs, testResponses, testConcs;
    QList<unsigned char> refCounts, testCounts;
    reference->getStandardsData(refResponses, refConcs, refCounts);
    test->getStandardsData(testResponses, testConcs, testCounts);

    // A difference is only logged. The comparison goes on with the leading groups that both curves
    // have.
    if (refConcs != testConcs)
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("testEquivalenceSimilarity:: different dilution sequence or replicate "
                           "pattern.\nref samples=")
                + QString::number(refConcs.size()) + QStringLiteral(",test samples=")
                + QString::number(testConcs.size()) + QStringLiteral("\n"));

    // At least three groups must remain for the lines, or four from nine groups on: eight groups
    // give 8 / 3 + 1 = 3 and nine give 4. With two groups left out, the test below admits 5 to 14
    // groups.
    const qsizetype groups = std::min(refCounts.size(), testCounts.size());
    const int minGroups = int(std::clamp<qsizetype>(groups / 3 + 1, 3, 4));
    const qsizetype parallelGroups = groups - 2;
    // This test also protects the segment building, which reads the first two counts without
    // checking that they exist.
    if (parallelGroups < minGroups || parallelGroups > 12) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("testEquivalenceSimilarity:: Not suitable because no. of parallel groups from "
                           "two curves is too low.\nei_rep=")
                + QString::number(groups) + QStringLiteral(",si_rep=") + QString::number(2)
                + QStringLiteral(" shorterGrps=") + QString::number(groups) + QStringLiteral(" Min groups=")
                + QString::number(minGroups) + QStringLiteral(" para groups=")
                + QString::number(parallelGroups));
        return -1;
    }

    // The segment leaves out the blank and the lowest standard, and the groups that only the
    // longer curve has.
    auto buildSegment = [groups](const QList<double>& concs, const QList<double>& responses,
                            const QList<unsigned char>& counts, QList<unsigned char>& segCounts,
                            QList<double>& x, QList<double>& y) {
        const qsizetype points = std::min(concs.size(), responses.size());
        // Starts behind the points of the first two groups: counts {2, 3, 3, 3, 3} begin at
        // position 5.
        qsizetype at = qsizetype(counts[0]) + counts[1];
        for (qsizetype g = 2; g < groups; ++g) {
            segCounts.append(counts[g]);
            // The check against points stops the copy when the counts promise more than the lists
            // hold. segCounts still gets the full count, and Segment::offsets does the clipping
            // later.
            for (int k = 0; k < counts[g] && at < points; ++k, ++at) {
                // A value of 0 becomes minus infinity and a negative one NaN. Neither is filtered
                // here; the checks for finite statistics below have to catch them.
                x.append(std::log(concs[at]));
                y.append(std::log(responses[at]));
            }
        }
    };
    QList<unsigned char> refSegCounts, testSegCounts;
    QList<double> refX, refY, testX, testY;
    buildSegment(refConcs, refResponses, refCounts, refSegCounts, refX, refY);
    buildSegment(testConcs, testResponses, testCounts, testSegCounts, testX, testY);

    // Shortens all six segment lists in place, so everything from here on works on the chosen
    // window and not on the full segments.
    SelectLinearRange(minGroups, refSegCounts, refX, refY, testSegCounts, testX, testY);

    // The spread about a line needs three points and more than one concentration; with less the
    // statistics below are divisions by zero.
    if (!spansALine(refX) || !spansALine(testX)) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("testEquivalenceSimilarity:: Not testable because the common range has too few "
                           "points or a single concentration: ref points=")
                + QString::number(refX.size()) + QStringLiteral(" test points=")
                + QString::number(testX.size()));
        return -1;
    }

    double ref_a0 = 0.0, ref_a1 = 0.0, test_a0 = 0.0, test_a1 = 0.0;
    Utils().linearFit(refX, refY, ref_a0, ref_a1);
    Utils().linearFit(testX, testY, test_a0, test_a1);

    // The reference slope is the divisor of the relative limits and of the log potency, so it must
    // not be close to zero. A NaN slope passes this comparison and is stopped by the test for
    // finite values below.
    if (std::fabs(ref_a1) < FloatEpsilon) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("testEquivalenceSimilarity:: flat reference sample slope ref_a1=") + num(ref_a1));
        return -1;
    }

    double ci_ll = 0.0, ci_ul = 0.0;
    FindConfIntervalSlopeDiff(refX, refY, ref_a1, testX, testY, test_a1, ci_ll, ci_ul);
    // Responses at or below 0 have no logarithm; nothing can be judged from them.
    if (!allFinite({ ref_a0, ref_a1, test_a0, test_a1, ci_ll, ci_ul })) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("testEquivalenceSimilarity:: Not testable because the line statistics are not "
                           "finite: ref_a0=")
                + num(ref_a0) + QStringLiteral(" ref_a1=") + num(ref_a1) + QStringLiteral(" test_a0=")
                + num(test_a0) + QStringLiteral(" test_a1=") + num(test_a1) + QStringLiteral(" ci_ll=")
                + num(ci_ll) + QStringLiteral(" ci_ul=") + num(ci_ul));
        return -1;
    }
    // The same interval expressed as a fraction of the reference slope, which makes steep and
    // shallow assays comparable.
    const double rci_ll = ci_ll / std::fabs(ref_a1);
    const double rci_ul = ci_ul / std::fabs(ref_a1);

    // Worked on a copy, so that a test stopped below leaves the caller's record as it was.
    SuitabilityTesting out = result;
    // A coefficient of 0.8 gives e = 0.2 and limits of -0.12 and 0.12. At 1 or above e is held at
    // 0.01, since plain subtraction would give 0 there and switch the limits off.
    const double e
        = parallelEquivCoef >= 1.0 ? 0.01 : (parallelEquivCoef <= 0.0 ? 0.0 : 1.0 - parallelEquivCoef);
    const double adjustedLL = -0.6 * e, adjustedUL = 0.6 * e;
    // With e at zero a pair is suitable whatever its interval. Otherwise the interval must lie
    // strictly inside the limits, either as it is or relative to the reference slope. With limits
    // of 0.12 and a slope of 2, an interval from -0.05 to 0.2 fails as it stands but passes as
    // -0.025 to 0.1.
    out.suitable = e < FloatEpsilon || (ci_ll > adjustedLL && ci_ul < adjustedUL)
        || (rci_ll > adjustedLL && rci_ul < adjustedUL);
    out.parallelism = 0.0;

    const double rdiff_slope = std::fabs(ref_a1 - test_a1) / std::fabs(ref_a1);
    // Goes into the log only; the record carries the exponential form set below.
    double altParallelism = 0.0;
    if (out.suitable) {
        altParallelism
            = rdiff_slope <= 1.0 ? 1.0 - rdiff_slope : (rdiff_slope <= 2.0 ? 2.0 - rdiff_slope : 0.0);
        // Equal slopes give exactly 1, and a test curve steeper than the reference gives less than
        // 1.
        out.parallelism = std::exp(ref_a1 - test_a1);
        // The horizontal distance between the lines on the log axis, turned back into a ratio.
        // With a slope of 2 and intercepts of 0 for the reference and 1.386 for the test curve,
        // the distance is 0.693 and the potency 2.
        out.relativePotency = std::exp((test_a0 - ref_a0) / ref_a1);
    } else {
        out.relativePotency = -1.0;
    }

    // At least 4, because spansALine has made sure of three points in each segment.
    const double df = double(testX.size() + refX.size() - 2);
    const double theta1 = test_a0 - ref_a0;
    const double ratio = theta1 / ref_a1;
    // Declared and zeroed outside the block because the log text prints them even when no limits
    // were computed.
    double v11 = 0.0, v12 = 0.0, v22 = 0.0, f0 = 0.0, f1 = 0.0, f2 = 0.0, D = 0.0, r1 = 0.0, r2 = 0.0,
           tc = 0.0, p = 0.0;
    // Unsuitable curves carry -1 here and skip the confidence limits.
    if (out.relativePotency > 0.0) {
        p = 0.975;
        tc = tQuantile975(df);
        double refVarA = 0.0, refVarB = 0.0, refCov = 0.0, testVarA = 0.0, testVarB = 0.0, testCov = 0.0;
        CalculateVarianceOfEstimators(refX, refY, ref_a0, ref_a1, testX, testY, test_a0, test_a1, refVarA,
            refVarB, refCov, testVarA, testVarB, testCov);
        // The two intercepts come from separate sets of points, so their variances add up to the
        // variance of theta1.
        v11 = refVarA + testVarA;
        v22 = refVarB;
        v12 = v22 * ratio;
        const double t2 = tc * tc;
        // The limits r of the log potency solve f2 * r * r - 2 * f1 * r + f0 = 0, and D is a
        // quarter of its discriminant. Without any scatter the variances vanish, D is 0 up to
        // rounding and both limits fall on ratio itself.
        f0 = theta1 * theta1 - t2 * v11;
        f1 = ref_a1 * theta1 - t2 * v12;
        f2 = ref_a1 * ref_a1 - t2 * v22;
        D = f1 * f1 - f2 * f0;
        if (!allFinite({ tc, v11, v12, v22, f0, f1, f2, D })) {
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("testEquivalenceSimilarity:: Not testable because the variances are not "
                               "finite: tc=")
                    + num(tc) + QStringLiteral(" v11=") + num(v11) + QStringLiteral(" v22=") + num(v22)
                    + QStringLiteral(", df=") + num(df));
            // Only the working copy has been filled so far, so the caller sees no potency from a
            // calculation that broke off.
            return -1;
        }
        // f2 is positive only while the squared reference slope exceeds its variance times the
        // squared t value. Otherwise the slope cannot be told from zero and there is no bounded
        // interval, so rp_ll and rp_ul keep the values copied from result.
        if (f2 < FloatEpsilon) {
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("testEquivalenceSimilarity:: numerical error with discrim=") + num(D)
                    + QStringLiteral(" f2=") + num(f2));
        } else if (D >= 0.0) {
            // As f2 is positive here, r1 is not above r2, and the exponential keeps that order for
            // rp_ll and rp_ul.
            r1 = (f1 - std::sqrt(D)) / f2;
            r2 = (f1 + std::sqrt(D)) / f2;
            out.rp_ll = std::exp(r1);
            out.rp_ul = std::exp(r2);
        } else if (std::fabs(D) < 1e-4) {
            // A slightly negative D is treated as a double root, whose single solution f1 / f2
            // serves as both limits.
            out.rp_ll = out.rp_ul = std::exp(f1 / f2);
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("testEquivalenceSimilarity:: negative D and f2 >= 0 with D=") + num(D)
                    + QStringLiteral(" f2=") + num(f2));
        }
    }

    // The long text is built only when there is a logger to take it.
    if (AlgLogger* logger = AlgLogger::instance()) {
        QString text = QStringLiteral("testEquivalenceSimilarity:: ci_ll=") + num(ci_ll)
            + QStringLiteral(" rci_ll=") + num(rci_ll) + QStringLiteral(" ci_ul=") + num(ci_ul)
            + QStringLiteral(" rci_ul=") + num(rci_ul) + QStringLiteral(" rdiff_slope=") + num(rdiff_slope)
            + QStringLiteral(" parallelEquivCoef=") + num(parallelEquivCoef) + QStringLiteral(" adjustedLL=")
            + num(adjustedLL) + QStringLiteral(" adjustedUL=") + num(adjustedUL)
            + QStringLiteral("\nparallel segment len=") + QString::number(refX.size()) + QStringLiteral("\n");
        for (qsizetype i = 0; i < refX.size(); ++i) {
            const QString index = QString::number(i);
            // The test segment may hold fewer points than the reference.
            const QString testResponse = i < testY.size() ? num(testY[i]) : QStringLiteral("n/a");
            text += QStringLiteral(" rc[") + index + QStringLiteral("]=") + num(refX[i])
                + QStringLiteral(", rr[") + index + QStringLiteral("]=") + num(refY.value(i))
                + QStringLiteral(" tr[") + index + QStringLiteral("]=") + testResponse;
        }
        text += QStringLiteral("\ntest_a0=") + num(test_a0) + QStringLiteral(" test_a1=") + num(test_a1)
            + QStringLiteral(" ref_a0=") + num(ref_a0) + QStringLiteral(" ref_a1=") + num(ref_a1)
            + QStringLiteral(" parallelism=") + num(out.parallelism) + QStringLiteral(" altParallelism=")
            + num(altParallelism) + QStringLiteral(" suitable=") + QString::number(out.suitable ? 1 : 0)
            + QStringLiteral("\nrelativePotency=") + num(out.relativePotency) + QStringLiteral(" rp_ll=")
            + num(out.rp_ll) + QStringLiteral(" rp_ul=") + num(out.rp_ul) + QStringLiteral("\nD=") + num(D)
            + QStringLiteral(" v11=") + num(v11) + QStringLiteral(" v12=") + num(v12)
            + QStringLiteral(" v22=") + num(v22) + QStringLiteral(" theta1=") + num(theta1)
            + QStringLiteral(" theta2=") + num(ref_a1) + QStringLiteral(" f0=") + num(f0)
            + QStringLiteral(" f1=") + num(f1) + QStringLiteral(" f2=") + num(f2) + QStringLiteral(" r1=")
            + num(r1) + QStringLiteral(" r2=") + num(r2) + QStringLiteral(" tc=") + num(tc)
            + QStringLiteral(" p=") + num(p) + QStringLiteral(", df=") + num(df);
        logger->log(text, AlgLogger::Info);
    }

    // The one place where the finished values reach the caller; every earlier exit returns -1 and
    // leaves out behind.
    result = out;
    return 0;
}

int QuantitativeAnalysis::SelectLinearRange(int minGroups, QList<unsigned char>& refReps, QList<double>& refX,
    QList<double>& refY, QList<unsigned char>& testReps, QList<double>& testX, QList<double>& testY)
{
    // k is the largest number of groups that can be dropped while the shorter segment keeps
    // minGroups. When it is negative the lists stay as they are.
    const qsizetype k = std::min(refReps.size(), testReps.size()) - minGroups;
    if (k < 0)
        return 0;

    Segment ref { refReps, refX, refY };
    Segment test { testReps, testX, testY };
    // The scan only reads the lists, so offsets taken once hold for all windows.
    const std::vector<qsizetype> refAt = ref.offsets();
    const std::vector<qsizetype> testAt = test.offsets();
    const qsizetype refGroups = refReps.size(), testGroups = testReps.size();

    // Windows ordered by the groups dropped at the high end (i), then at the low end (j); the
    // first smallest slope difference wins.
    double best = NoWindow;
    qsizetype bestHigh = -1, bestLow = 0;
    // With six groups in each segment and minGroups 3, k is 3 and the scan tries 4 + 3 + 2 + 1 =
    // 10 windows. Both segments lose the same number of groups at each end.
    for (qsizetype i = 0; i <= k; ++i) {
        if (refGroups - i < minGroups || testGroups - i < minGroups)
            break;
        for (qsizetype j = 0;; ++j) {
            const double difference
                = std::fabs(ref.slope(refAt, j, refGroups - i) - test.slope(testAt, j, testGroups - i));
            // The strict comparison keeps the earlier window on a tie, which is the one that drops
            // fewer groups at the high end. A NaN difference fails the comparison and is never
            // chosen.
            if (difference < best) {
                best = difference;
                bestHigh = i;
                bestLow = j;
            }
            // Looks one step ahead: the next window must still leave minGroups groups in both
            // segments.
            if (refGroups - i - (j + 1) < minGroups || testGroups - i - (j + 1) < minGroups || j + 1 > k)
                break;
        }
    }
    // No window had a usable slope difference, so the lists stay untrimmed and the caller's own
    // checks deal with them.
    if (bestHigh < 0)
        return 0;
    ref.trim(bestHigh, bestLow);
    test.trim(bestHigh, bestLow);
    return 0;
}

int QuantitativeAnalysis::FindConfIntervalSlopeDiff(const QList<double>& refX, const QList<double>& refY,
    double refSlope, const QList<double>& testX, const QList<double>& testY, double testSlope, double& lower,
    double& upper)
{
    // The limits are the absolute slope difference plus and minus two standard errors. Taking the
    // absolute value makes the result independent of which curve is the reference. The lower limit
    // can be negative, the upper one cannot.
    double refVariance = 0.0, refSxx = 0.0, testVariance = 0.0, testSxx = 0.0;
    spreadOf(refX, refY, refVariance, refSxx);
    spreadOf(testX, testY, testVariance, testSxx);
    const double refN = double(std::min(refX.size(), refY.size()));
    const double testN = double(std::min(testX.size(), testY.size()));
    // Each curve adds its own term, and a segment with a single x value would divide by zero here.
    // The caller excludes that case with spansALine.
    const double variance = testVariance / testSxx / testN + refVariance / refSxx / refN;
    const double difference = std::fabs(refSlope - testSlope);
    // Slopes of 2.0 and 1.9 with a variance of 0.0025 give a difference of 0.1 and a half width of
    // 2 * 0.05, so the limits are 0 and 0.2.
    lower = difference - 2.0 * std::sqrt(variance);
    upper = difference + 2.0 * std::sqrt(variance);
    return 0;
}

int QuantitativeAnalysis::CalculateVarianceOfEstimators(const QList<double>& x1, const QList<double>& y1,
    double intercept1, double slope1, const QList<double>& x2, const QList<double>& y2, double intercept2,
    double slope2, double& varIntercept1, double& varSlope1, double& covariance1, double& varIntercept2,
    double& varSlope2, double& covariance2)
{
    // The two curves are handled independently, each with its own residual variance. Every
    // intercept and slope must come from the fit of the points passed with it, and each curve
    // needs the three points that lineVariances requires.
    lineVariances(x1, y1, intercept1, slope1, varIntercept1, varSlope1, covariance1);
    lineVariances(x2, y2, intercept2, slope2, varIntercept2, varSlope2, covariance2);
    return 0;
}
