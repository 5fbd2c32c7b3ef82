/*
 * Estimates the background level of a list of photon counts, and in most variants its spread,
 * while keeping bright events from pulling the result up. One approach cuts at a quartile fence,
 * another tracks a slowly moving baseline bin by bin, and the others trim high bins repeatedly
 * until the mean settles. The tracking code also yields a level per bin, and the Poisson trimming
 * takes its cut from an inverse cumulative search that goes in coarse steps, then single ones. The
 * estimators are const and share only the analysis parameters and the fence multiple; those that
 * read the parameters need a non-null pointer.
 */
#include "NoiseEst.h"

#include "AlgConfig.h"
#include "CountOrder.h"
#include "NimbroLog.h"
#include "SampleStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kTrackStepUp = 0.10000000000000002; // the double one step above 0.1
constexpr double kBaselineCoef = 1.335178;
// Must remain the exact square of kBaselineCoef: the conversion from baseline to level uses both,
// so change them together.
constexpr double kBaselineCoefSquared = 1.782700291684;

struct TrackingRule
{
    double startCoef; // B0 = mean - startCoef * sqrt(mean)
    bool secondPass; // re-track the first MinimumNumBins bins from the last tracked value
    bool capAtMean; // levels no higher than the sample mean
    int pad; // the moving average spans 2 * pad + 1 values
};

// One tracking step: the baseline rises slowly under bins above it and drops fast under bins below.
inline double trackStep(int x, double carried, double previous, double jump)
{
    if (double(x) >= carried + jump)
        return previous + kTrackStepUp;
    if (double(x) < carried)
        return std::max(previous - 10.0, 0.0);
    if (double(x) > carried)
        return previous + 1.0;
    return previous + kTrackStepUp;
}

// Centred moving average over the levels padded with their mean on both sides. Every output is
// summed afresh in the same order; eight outputs at a time keep the adders busy.
void movingAverage(const std::vector<double>& padded, qsizetype n, int window, double* out)
{
    const double* p = padded.data();
    const double divisor = double(window);
    constexpr int lanes = 8;
    qsizetype i = 0;
    for (; i + lanes <= n; i += lanes) {
        double s[lanes] = {};
        const double* q = p + i;
        for (int j = 0; j < window; ++j) {
            for (int l = 0; l < lanes; ++l)
                s[l] += q[j + l];
        }
        for (int l = 0; l < lanes; ++l)
            out[i + l] = s[l] / divisor;
    }
    // Handles the last n % 8 outputs: with n = 20 the blocks cover 0 to 15 and this loop 16 to 19.
    for (; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < window; ++j)
            s += p[i + j];
        out[i] = s / divisor;
    }
}

// Tracks a low baseline through the bins, converts each value to a level, smooths the levels and
// returns their mean. An empty sample sets level to 0 and leaves perBinLevels as it was.
void trackLevels(const QList<quint16>& bins, const TrackingRule& rule, int minimumBins, double& level,
    QList<double>& perBinLevels)
{
    const qsizetype n = bins.size();
    if (n == 0) {
        level = 0.0;
        return;
    }
    const quint16* x = bins.constData();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sum += x[i];
    const double m = sum / double(n);
    const double s = std::sqrt(m);
    // Five times the square root of the mean: with a mean of 100, a bin 50 or more above the
    // baseline counts as an outlier.
    const double jump = 5.0 * s;

    std::vector<double> tracked(size_t(n), m - rule.startCoef * s);
    double carried = tracked[0];
    for (qsizetype i = 1; i < n; ++i) {
        tracked[i] = trackStep(x[i], carried, tracked[i - 1], jump);
        carried = tracked[i];
    }
    if (rule.secondPass) {
        const qsizetype end = std::min<qsizetype>(minimumBins, n);
        // The first pass starts from a guess based on the mean. This one compares bin 2 with the
        // baseline reached at the end of the sample, and rewrites the early values from there on;
        // the first two stay as they are.
        carried = tracked[n - 1];
        for (qsizetype i = 2; i < end; ++i) {
            tracked[i] = trackStep(x[i], carried, tracked[i - 1], jump);
            carried = tracked[i];
        }
    }

    // B = L - c * sqrt(L) solved for L; the radicand is a square, so only rounding can make it negative.
    double levelSum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        // For a mean of 100 and startCoef equal to kBaselineCoef the baseline starts at 86.65. The
        // radicand is then 348.37, its root 18.66, and (18.66 + 1.34) / 2 = 10, whose square gives
        // back the level 100.
        const double root
            = (std::sqrt(std::max(4.0 * tracked[i] + kBaselineCoefSquared, 0.0)) + kBaselineCoef) / 2.0;
        double l = root * root;
        if (rule.capAtMean)
            l = std::min(m, l);
        tracked[i] = l;
        levelSum += l;
    }
    const double average = levelSum / double(n);

    std::vector<double> padded;
    padded.reserve(size_t(n) + 2 * size_t(rule.pad));
    // Padding with the average lets the window stay full at both ends: with a pad of 50, the first
    // output averages 50 copies of it and the first 51 levels.
    padded.insert(padded.end(), size_t(rule.pad), average);
    padded.insert(padded.end(), tracked.begin(), tracked.end());
    padded.insert(padded.end(), size_t(rule.pad), average);

    // The list only grows. When it is longer than the sample, entries from n on keep their old
    // values.
    if (perBinLevels.size() < n)
        perBinLevels.resize(n);
    double* out = perBinLevels.data();
    movingAverage(padded, n, 2 * rule.pad + 1, out);
    double total = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        total += out[i];
    level = total / double(n);
}

// Copies the bins at most limit, in order.
QList<quint16> binsAtMost(const QList<quint16>& bins, double limit)
{
    QList<quint16> kept;
    kept.reserve(bins.size());
    for (quint16 v : bins) {
        if (double(v) <= limit)
            kept.append(v);
    }
    return kept;
}

} // namespace

// Without a configuration m_irqMultiple keeps its initial value. A multiple of zero or less is
// logged as critical but still used.
NoiseEst::NoiseEst(const AnalysisParams* params)
    : m_analysisParams(params)
{
    if (const AlgConfig* config = AlgConfig::instance()) {
        m_irqMultiple = config->IRQMultiplesForSignalThresholding;
        if (m_irqMultiple <= 0.0)
            AlgLogger::write(AlgLogger::Critical,
                QStringLiteral("IRQMultiplesForSignalThresholding value is not properly configured: ")
                    + NimbroLog::num(m_irqMultiple));
    }
}

NoiseEst::~NoiseEst() = default;

// Mixes the measured level with the configured baseline noise, w being the share of the
// measurement: a baseline of 4, a weight of 0.25 and a level of 8 give 3 + 2 = 5. A baseline of
// zero or less, or a weight outside 0 to 1, turns the mixing off.
double NoiseEst::blendWithBaselineNoise(double level) const
{
    const double b = m_analysisParams->BaselineNoise;
    const double w = m_analysisParams->SampleNoiseWeight;
    if (b > 0.0 && w >= 0.0 && w <= 1.0)
        return (1.0 - w) * b + w * level;
    return level;
}

// Drops bins above the fence q3 + multiple * (q3 - q1), then averages the mean and the lower
// quartile of the rest. For 1, 2, 3, 4, 5, 6, 7, 40 and a multiple of 1.5, the quartiles are 3 and
// 7 and the fence 13. Seven bins remain with mean 4 and quartile 2, so the level is 3.
int NoiseEst::estimateQuartileNoiseLevel(const QList<quint16>& bins, double& level, double& noiseSd) const
{
    const qsizetype n = bins.size();
    if (n == 0) {
        level = 0.0;
        noiseSd = 0.0;
        return 0;
    }
    const CountOrder order(bins.constData(), n);
    const double q1 = order.at(qint64(std::floor(double(n) * 0.25)));
    const double q3 = order.at(qint64(std::floor(double(n) * 3 * 0.25)));
    const double fence = q3 + m_irqMultiple * (q3 - q1);

    // The background bins are the lowest ones, a prefix of the ascending order.
    const qint64 c = order.countAtMost(fence);
    double q;
    double backgroundMean;
    if (c > 0) {
        qint64 sum = 0;
        order.forEachValue([&](int v, qint64 count) {
            if (double(v) <= fence)
                sum += qint64(v) * count;
        });
        backgroundMean = double(sum) / double(c);
        q = order.at(qint64(std::floor(double(c) * 0.25)));
    } else {
        // A fence below every bin leaves the smallest bin as the background.
        q = backgroundMean = order.at(0);
    }
    level = 0.5 * q + 0.5 * backgroundMean;

    // The spread comes only from bins strictly below the level, divided by their count and not by
    // count - 1. In the example above these are 1 and 2, giving 0.5. The integer sums are exact,
    // so rounding enters only in the divisions, and the clamp at 0 catches it.
    qint64 below = 0;
    qint64 sum = 0;
    qint64 squares = 0;
    order.forEachValue([&](int v, qint64 count) {
        if (double(v) < level) {
            below += count;
            sum += qint64(v) * count;
            squares += qint64(v) * qint64(v) * count;
        }
    });
    noiseSd = 0.0;
    if (below > 0) {
        const double mean = double(sum) / double(below);
        noiseSd = std::sqrt(std::max(double(squares) / double(below) - mean * mean, 0.0));
    }
    return 0;
}

// Uses the second pass, the cap at the sample mean and a window of 101 values.
int NoiseEst::estimateTrackedNoiseLevel(
    const QList<quint16>& bins, double& level, QList<double>& perBinLevels) const
{
    trackLevels(bins, TrackingRule { kBaselineCoef, true, true, 50 }, m_analysisParams->MinimumNumBins, level,
        perBinLevels);
    return 0;
}

// The plainer tracking: a single pass, no cap at the mean and a window of 81 values. The minimum
// bin count has no effect here, as only the second pass reads it.
void NoiseEst::trackBaseline(const QList<quint16>& bins, double& level, QList<double>& perBinLevels) const
{
    trackLevels(
        bins, TrackingRule { 1.29, false, false, 40 }, m_analysisParams->MinimumNumBins, level, perBinLevels);
}

// Appends to kept without clearing it, so the caller passes an empty list for a fresh selection. A
// level of 10 with nSigma 3 gives a threshold of 19.49: bins up to 19 are kept and 19 is returned.
// The level must not be negative because of the square root.
int NoiseEst::collectBinsBelowThreshold(
    const QList<quint16>& bins, double level, double nSigma, QList<quint16>& kept) const
{
    const double threshold = level + nSigma * std::sqrt(level);
    for (quint16 v : bins) {
        if (double(v) <= threshold)
            kept.append(v);
    }
    return int(threshold);
}

// The level and the per-bin levels come straight from the tracking; the trimmed bins serve only
// for the deviation, which stays 0 when fewer than two are left.
int NoiseEst::estimateDistributionNoiseLevel(
    const QList<quint16>& bins, double& level, double& noiseSd, QList<double>& perBinLevels) const
{
    trackBaseline(bins, level, perBinLevels);
    QList<quint16> kept;
    kept.reserve(bins.size());
    collectBinsBelowThreshold(bins, level, m_analysisParams->NumOfSigma, kept);
    noiseSd = 0.0;
    if (kept.size() >= 2) {
        double mean = 0.0;
        sampleMeanAndStdDev(kept.constData(), int(kept.size()), mean, noiseSd);
    }
    return 0;
}

// Repeats three steps: take the mean of the kept bins, find the count k where a Poisson
// distribution of that mean passes 0.88, and keep the bins up to k. It stops when the relative
// noise sqrt(x) / x has settled.
int NoiseEst::estimatePoissonTrimmedNoiseLevel(
    const QList<quint16>& bins, double& level, double& noiseSd, QList<double>& perBinLevels) const
{
    // Each pass keeps the bins at most a threshold, so what is left is always the smallest bins:
    // a prefix of the ascending order, known by its length alone. No pass copies the sample.
    const CountOrder order(bins.constData(), bins.size());
    qint64 kept = order.count();
    // The huge start values keep the first pass from looking converged.
    double prevRatio = 1e10;
    double prevMean = 1e10;
    int pass = 0;
    // A pass that removed nothing leaves the same sample, and with it the same mean.
    bool unchanged = false;
    double x = 0.0;
    int lastThreshold = -1;
    while (pass < 100) {
        if (!unchanged)
            x = orderedPrefixMean(order, kept);
        int k = 0;
        calculateInvPoissonCDF(x, 0.88, k);
        const double r = std::sqrt(x) / x;
        // A zero mean makes r NaN, which never passes this test, so the limit of 100 passes ends
        // the loop. The unchanged flag then spares the repeated mean.
        if (std::fabs(r - prevRatio) / prevRatio < 1e-5)
            break;
        if (!(unchanged && k == lastThreshold)) {
            const qint64 before = kept;
            kept = std::min(kept, order.countAtMost(double(k)));
            unchanged = kept == before;
        }
        lastThreshold = k;
        prevMean = x;
        prevRatio = r;
        ++pass;
    }

    DescriptiveStats stats;
    orderedPrefixStats(order, kept, stats);
    // The median less the mad pulls the level down from the mean: 10, 2 and a mean of 11 give 0.4
    // * 8 + 0.6 * 11 = 9.8. prevMean is the mean of the last completed pass.
    level = 0.4 * (stats.median - stats.mad) + 0.6 * prevMean;
    noiseSd = stats.sd;
    // Fills the entries already there without resizing, so the caller decides the length.
    std::fill(perBinLevels.begin(), perBinLevels.end(), level);
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("iters=") + NimbroLog::num(pass) + QStringLiteral(" medmad=")
                + NimbroLog::num(stats.median - stats.mad) + QStringLiteral(" lq=")
                + NimbroLog::num(stats.lowerQuartile) + QStringLiteral("  bkgNoise=") + NimbroLog::num(level)
                + QStringLiteral(" cur_nl=") + NimbroLog::num(prevMean));
    return 0;
}

// Trims with equal weights for mean and lowest decile until their midpoint settles, then forms the
// result with a weight taken from the first pass. noiseSd is written only on convergence; a run
// ended by a stall or by the pass limit leaves the caller's value.
int NoiseEst::estimateNoiseLevelIteratively(
    const QList<quint16>& bins, double& noiseLevel, double& noiseSd) const
{
    QList<quint16> working = bins;
    double weight = 0.4;
    double prev = 1e10;
    double skewness = 0.0;
    double rerr = 0.0;
    double x = 0.0;
    int pass = 0;
    DescriptiveStats stats;
    while (pass < 100) {
        sampleDescriptiveStats(working.constData(), int(working.size()), stats);
        x = 0.5 * stats.mean + 0.5 * stats.lowerDecile;
        rerr = std::fabs(prev - x) / prev;
        if (rerr < 1e-5) {
            noiseSd = stats.sd;
            break;
        }
        // The cut tightens by one sigma per pass down to 5: a NumOfSigma of 8 gives 8, 7, 6, 5 and
        // then stays at 5.
        const double mult = std::max(5.0, m_analysisParams->NumOfSigma - pass);
        const double threshold = x + mult * std::sqrt(x);
        QList<quint16> next = binsAtMost(working, threshold);

        if (pass == 0) {
            // Skewness of the upper tail weights the decile against the mean: a long tail of
            // events pulls the mean up, so the decile then counts more.
            QList<quint16> tail;
            // Bins are whole numbers, so cutting at the truncated threshold makes the tail exactly
            // the bins that next leaves out.
            const double cut = std::trunc(threshold);
            for (quint16 v : std::as_const(working)) {
                if (double(v) > cut)
                    tail.append(v);
            }
            double tailMean = 0.0;
            double tailSd = 0.0;
            sampleMeanAndStdDev(tail.constData(), int(tail.size()), tailMean, tailSd);
            double cubes = 0.0;
            for (quint16 v : std::as_const(tail)) {
                const double d = double(v) - tailMean;
                cubes += d * d * d;
            }
            // An empty or flat tail has no skewness, and a negative one has no power 1.5.
            skewness = 0.0;
            if (tail.size() > 1 && tailSd > 0.0)
                skewness = std::max(cubes / (double(tail.size() - 1) * tailSd * tailSd * tailSd), 0.0);
            // The mean's share lies between 0.2 and 0.8: a skewness of 0 gives 0.8, 1 gives 0.5
            // and 4 gives about 0.27. It always replaces the initial 0.4, as the first pass cannot
            // converge against a prev of 1e10.
            weight = 0.6000000000000001 / (std::pow(skewness, 1.5) + 1.0) + 0.2;
        }

        // A zero level over a sample that no longer shrinks repeats itself to the last pass.
        const bool stalled = next.size() == working.size() && x == prev;
        prev = x;
        working = std::move(next);
        ++pass;
        if (stalled) {
            pass = 100;
            break;
        }
    }
    noiseLevel = (1.0 - weight) * stats.lowerDecile + weight * stats.mean;
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("iter=") + NimbroLog::num(pass) + QStringLiteral(" rerr=") + NimbroLog::num(rerr)
                + QStringLiteral(" tenth=") + NimbroLog::num(stats.lowerDecile) + QStringLiteral(" mu=")
                + NimbroLog::num(stats.mean) + QStringLiteral(" new_nl=") + NimbroLog::num(x)
                + QStringLiteral(" skewness=") + NimbroLog::num(skewness) + QStringLiteral(" weight=")
                + NimbroLog::num(weight) + QStringLiteral(" noiseLevel=") + NimbroLog::num(noiseLevel));
    return 0;
}

// Adds up the Poisson terms for counts 1 through k; the term for count 0 is not part of the sum.
// For lambda 2 and k 2 both terms are 0.2707, which gives 0.541.
double NoiseEst::poissonCumulative(double lambda, int k)
{
    if (k < 1)
        return 0.0;
    if (lambda == 0.0)
        return 0.0;
    if (!(lambda > 0.0) || std::isinf(lambda))
        return std::numeric_limits<double>::quiet_NaN();

    // Sum outward from the mode with the ratio of neighbouring terms, and stop where the terms
    // no longer change the sum: O(sqrt(lambda)) terms instead of a product of j factors per term.
    const double mode = std::floor(lambda);
    // When k lies below the mode the sum starts at k, so the terms shrink with distance from the
    // start on either side.
    const int start = int(std::clamp(mode, 1.0, double(k)));
    // lgamma_r: std::lgamma writes the process-wide signgam, a data race between wells.
    int sign = 0;
    // Working with logarithms keeps the power and the factorial from overflowing, and exp(-lambda)
    // from underflowing alone, for large lambda.
    const double first
        = std::exp(-lambda + double(start) * std::log(lambda) - lgamma_r(double(start) + 1.0, &sign));
    double sum = first;
    double term = first;
    for (int j = start; j > 1; --j) {
        term *= double(j) / lambda;
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    term = first;
    for (int j = start + 1; j <= k; ++j) {
        term *= lambda / double(j);
        sum += term;
        if (double(j) > lambda && term < sum * 1e-17)
            break;
    }
    return sum;
}

// Looks for the smallest step k where the sum rises from at most p to above it, first in strides
// of 5, then one by one. For lambda 10 and p 0.88 it starts at 10 with 0.583, finds 0.951 at 15,
// and the fine search over 11 to 15 stops at 14 with 0.917. A lambda that is not finite returns -1
// and leaves k untouched.
int NoiseEst::calculateInvPoissonCDF(double lambda, double p, int& k) const
{
    constexpr int kLimit = 100000;
    int k0 = 1;
    const bool finiteLambda = std::isfinite(lambda);
    if (finiteLambda) {
        // The cap comes before the cast, since converting a double too large for int is undefined.
        // A start beyond kLimit skips the coarse loop.
        if (p >= 0.5)
            k0 = int(std::trunc(std::min(lambda, double(kLimit) + 1.0)));
        else if (p > 0.25)
            k0 = int(std::trunc(std::min(lambda - std::sqrt(lambda), double(kLimit) + 1.0)));
    }
    // A start value above any probability: the first point can then neither count as a crossing
    // nor look flat.
    double prevP = 2.0;
    double curP = finiteLambda ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    int kPrev = k0;
    int kCur = k0;
    if (finiteLambda && k0 <= kLimit) {
        for (;;) {
            curP = poissonCumulative(lambda, kCur);
            const double diff = std::fabs(curP - prevP);
            // A stride that adds next to nothing means the sum has flattened out, so going further
            // would not reach p.
            if (diff < 1e-6) {
                AlgLogger::write(AlgLogger::Warning,
                    QStringLiteral("calculateInvPoissonCDF: Numerical Roundoff Error k_start=")
                        + NimbroLog::num(k0) + QStringLiteral(" k_end=") + NimbroLog::num(kLimit)
                        + QStringLiteral(" ck=") + NimbroLog::num(kCur) + QStringLiteral(" diff_p=")
                        + NimbroLog::num(diff) + QStringLiteral(" cur_p=") + NimbroLog::num(prevP)
                        + QStringLiteral(" next_p=") + NimbroLog::num(curP));
                break;
            }
            if (curP > p && p >= prevP)
                break;
            prevP = curP;
            kPrev = kCur;
            kCur += 5;
            if (kCur > kLimit)
                break;
        }
    }
    if (std::isfinite(prevP) && std::isfinite(curP)) {
        fineSearchInvPoissonCDF(lambda, p, prevP, kPrev, kCur, k);
        return 0;
    }
    AlgLogger::write(AlgLogger::Critical,
        QStringLiteral("calculateInvPoissonCDF: k_start=") + NimbroLog::num(k0) + QStringLiteral(" lambda=")
            + NimbroLog::num(lambda) + QStringLiteral(" cur_p=") + NimbroLog::num(prevP)
            + QStringLiteral(" next_p=") + NimbroLog::num(curP) + QStringLiteral(" cp=") + NimbroLog::num(p)
            + QStringLiteral(" ck=") + NimbroLog::num(kCur));
    return -1;
}

// pLow must be the sum at kLow, because the first step tests for a crossing between kLow and kLow
// + 1. k is written only when both sums are finite; otherwise the error is logged and -1 returned.
int NoiseEst::fineSearchInvPoissonCDF(double lambda, double p, double pLow, int kLow, int kHigh, int& k) const
{
    double prevP = pLow;
    int kc = kLow + 1;
    double curP = 0.0;
    while (kc <= kHigh) {
        curP = poissonCumulative(lambda, kc);
        const double diff = std::fabs(curP - prevP);
        if (diff < 1e-6) {
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("fineSearchInvPoissonCDF: Numerical Roundoff Error ck=") + NimbroLog::num(kc)
                    + QStringLiteral(" k_end=") + NimbroLog::num(kHigh) + QStringLiteral(" diff_p=")
                    + NimbroLog::num(diff) + QStringLiteral(" cur_p=") + NimbroLog::num(prevP)
                    + QStringLiteral(" next_p=") + NimbroLog::num(curP));
            break;
        }
        if (curP > p && p >= prevP)
            break;
        prevP = curP;
        ++kc;
    }
    if (std::isfinite(prevP) && std::isfinite(curP)) {
        // Also reached when the sum went flat, in which case the count where that happened is the
        // answer.
        k = kc;
        return 0;
    }
    AlgLogger::write(AlgLogger::Critical,
        QStringLiteral("fineSearchInvPoissonCDF: cur_p=") + NimbroLog::num(prevP) + QStringLiteral(" next_p=")
            + NimbroLog::num(curP) + QStringLiteral(" cp=") + NimbroLog::num(p) + QStringLiteral(" ck=")
            + NimbroLog::num(kc));
    return -1;
}
