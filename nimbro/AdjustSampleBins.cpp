/*
 * Looks for defects in a series of photon-like bin counts by comparing raw or smoothed values with
 * thresholds computed from the series itself. The detectors run independently and in no fixed
 * order, each writing positions and a byte mask into the caller's DetectedDefects. The bead and
 * bright-bin detectors share beadMask and beadDefects: a call restarts the mask but appends to the
 * position list. The bead and phase detectors take their tuning from the DefectParams filled by
 * the constructor, while the bright-bin and multiscale detectors read AlgConfig at each call.
 */
#include "AdjustSampleBins.h"

#include "AlgConfig.h"
#include "CountOrder.h"
#include "DetectDeeps.h"
#include "NimbroLog.h"
#include "SampleStatistics.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kMsdBintime = 1000; // the multiscale detector works on millisecond sums

// Skewness sum((x - mean)^3) / (divisor * sd^3); a flat series (sd 0) has none.
double skewnessOf(const QList<int>& values, double mean, double sd, double divisor)
{
    // Written as a negated comparison so that a NaN deviation also ends here. The divisor is 0
    // when a caller passes an empty list, which then gives 0 instead of a division by zero.
    if (!(sd > 0.0) || !(divisor > 0.0))
        return 0.0;
    double cubes = 0.0;
    for (int v : values) {
        const double d = double(v) - mean;
        cubes += d * d * d;
    }
    // For the values 1, 1, 4 with mean 2 the cubes add up to -1 - 1 + 8 = 6; with divisor 3 and sd
    // 1.732 the result is about 0.385. A long tail of high counts makes it positive.
    return cubes / (divisor * sd * sd * sd);
}

} // namespace

// Both pointers are kept but not owned, so the two objects must outlive this one. Without a
// configuration the caller's defectParams keeps the values it came with.
AdjustSampleBins::AdjustSampleBins(AnalysisParams* params, DefectParams* defectParams)
    : m_analysisParams(params)
    , m_defectParams(defectParams)
{
    const AlgConfig* config = AlgConfig::instance();
    if (!config || !defectParams)
        return;
    // Every field of the settings, as the configuration holds it.
    static_cast<DefectSettings&>(*defectParams) = *config;
}

AdjustSampleBins::~AdjustSampleBins() = default;

int AdjustSampleBins::DetectBead(
    const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects)
{
    const qsizetype n = sampleBins.size();
    // The mask is sized and zeroed before the early return, so a switched-off detector still
    // leaves one zero per bin.
    defects.beadMask.fill(0, n);
    if (!m_defectParams->DetectBead || n == 0)
        return 0;
    // Widths below 1 are refused when the configuration is loaded; never divide by zero or stall here.
    const qsizetype width = std::max(m_defectParams->AvgFilterWidth, 1);
    const qsizetype half = width / 2;
    const qsizetype guard = std::max(m_defectParams->GuardBandWidth, 1);
    const double baseline = m_analysisParams->BaselineNoise;

    const unsigned short* bins = sampleBins.constData();
    double sumAboveBaseline = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sumAboveBaseline += double(bins[i]) - baseline;
    // m is the mean excess over the baseline. With baseline 4, mean count 14, noise level 4,
    // BeadThr_EFF1 3 and BeadThr_EFF2 0.5, m is 10 and the threshold is 4 + 3 * sqrt(4 + 5) = 13.
    const double m = sumAboveBaseline / double(n);
    const double threshold
        = noiseLevel + m_defectParams->BeadThr_EFF1 * std::sqrt(baseline + m_defectParams->BeadThr_EFF2 * m);
    // A series far enough below the baseline can make the square root's argument negative. The NaN
    // must stop here, because converting it to an integer below would be undefined.
    if (std::isnan(threshold))
        return 0;

    // The smoothed value is the window sum divided by the width in integers, so it exceeds the
    // threshold exactly when the sum reaches width * (floor(threshold) + 1): no division per bin.
    const double floorThreshold = std::floor(threshold);
    // With width 5 and threshold 7.3 the sum must reach 5 * 8 = 40: 39 / 5 is 7 in integers and
    // stays below. A negative threshold is met by any sum, and the 1e15 limit keeps the conversion
    // and the product from overflowing.
    const qint64 minimumSum = floorThreshold < 0.0 ? 0
        : floorThreshold > 1e15                    ? std::numeric_limits<qint64>::max()
                                                   : qint64(width) * (qint64(floorThreshold) + 1);
    const auto windowSum = [&](qsizetype centre) {
        qint64 sum = 0;
        for (qsizetype j = centre - half; j <= centre + half; ++j)
            sum += bins[j];
        return sum;
    };

    uchar* mask = defects.beadMask.data();
    qsizetype i = 0;
    // The window sum slides along with i; it is rebuilt after each jump over a guard band.
    qsizetype sumAt = -1;
    qint64 sum = 0;
    while (i < n) {
        bool bright;
        // Bins without a full window on both sides are compared unsmoothed. In a series shorter
        // than the window this applies to all bins.
        if (i < half || i >= n - half) {
            bright = double(bins[i]) > threshold;
        } else {
            if (sumAt == i - 1)
                sum += qint64(bins[i + half]) - qint64(bins[i - half - 1]);
            else
                sum = windowSum(i);
            sumAt = i;
            bright = sum >= minimumSum;
        }
        if (bright) {
            defects.beadDefects.append(int(i));
            // A side with too little room for the whole guard band gets none: with guard 3 and 10
            // bins, a bead at 2 marks bins 2 to 5 and one at 8 marks 5 to 8.
            const qsizetype from = i < guard ? i : i - guard;
            const qsizetype to = i >= n - guard ? i : i + guard;
            std::fill(mask + from, mask + to + 1, uchar(1));
            // The next bin tested is the last one of the guard band just marked, so a long bead is
            // reported again every guard bins while it stays bright.
            i += guard;
        } else {
            ++i;
        }
    }
    return 0;
}

int AdjustSampleBins::DetectBrightBins(
    const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects)
{
    const qsizetype n = sampleBins.size();
    const AlgConfig* config = AlgConfig::instance();
    const double k = config ? config->OutlierMultiplesForBrightBins : 0.0;
    const double q = config ? config->IRQMultiplesForSignalThresholding : 0.0;
    double q1 = 0.0;
    double q3 = 0.0;
    if (n > 0) {
        const CountOrder order(sampleBins.constData(), n);
        // These two ranks stand for the lower and upper quartile. The index 3 * n / 4 is formed in
        // 64 bits and stays below n for any nonempty series.
        q1 = order.at(n / 4);
        q3 = order.at(3 * qint64(n) / 4);
    }
    const double outlierThreshold = (q3 + (q3 - q1) * q) * k;
    const double superBrightThreshold
        = (noiseLevel + m_analysisParams->NumOfSigma * std::sqrt(noiseLevel)) * k;
    // The limit is the midpoint of a spread-based and a noise-based threshold. With quartiles 10
    // and 14, q 1.5, k 1, noise level 4 and NumOfSigma 6, they are 20 and 16, so only bins above
    // 18 are marked.
    const double threshold = (outlierThreshold + superBrightThreshold) * 0.5;

    defects.beadMask.fill(0, n);
    uchar* mask = defects.beadMask.data();
    const unsigned short* bins = sampleBins.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (double(bins[i]) > threshold) {
            defects.beadDefects.append(int(i));
            mask[i] = 1;
        }
    }
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("AdjustSampleBins::DetectBrightBins outlier_thr ")
                + NimbroLog::num(outlierThreshold) + QStringLiteral("; superbright_thr ")
                + NimbroLog::num(superBrightThreshold) + QStringLiteral("; brightbin_thr ")
                + NimbroLog::num(threshold) + QStringLiteral("; bright bins ")
                + NimbroLog::num(qint64(defects.beadDefects.size())) + QStringLiteral("; noiseLevel ")
                + NimbroLog::num(noiseLevel));
    return 0;
}

int AdjustSampleBins::DetectPhaseDist(
    const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects)
{
    defects.phaseMask.fill(0, sampleBins.size());
    if (!m_defectParams->DetectPhaseDist)
        return 0;
    DetectDeeps deeps(m_analysisParams);
    QList<int> positions;
    QList<int> intervals;
    deeps.DetectEventIntervals(sampleBins, noiseLevel, positions, intervals);
    const qsizetype p = positions.size();
    if (p < 2)
        return 0;
    // The first interval is left out of both the mean and the test below; hence the division by p
    // - 1. It still goes through the filter, which keeps smoothed[k] aligned with positions[k].
    double sum = 0.0;
    for (qsizetype k = 1; k < p; ++k)
        sum += intervals[k];
    const double meanInterval = sum / double(p - 1);

    // The squared mean interval stands for the noise variance, as for exponential intervals.
    QList<double> smoothed;
    deeps.LFilter(intervals, m_defectParams->LFilterWidth, m_defectParams->LFilterWCoef,
        meanInterval * meanInterval, smoothed);
    double limit = meanInterval * m_defectParams->PhaseDistThr;
    // The comparison below is strict, so a limit of 1 or less could not catch a smoothed interval
    // of 1. Raising it to 1.01 keeps runs of adjacent events detectable.
    if (limit <= 1.0)
        limit = 1.01;

    for (qsizetype k = 1; k < p; ++k) {
        // The first interval of 1 after a longer one is excused. In the intervals 9, 5, 1, 1 the
        // first 1 is skipped and the second is tested, so a lone pair of neighbouring events is
        // not flagged.
        if (intervals[k] == 1 && intervals[k - 1] >= 2)
            continue;
        if (smoothed[k] < limit) {
            defects.phaseDefects.append(positions[k]);
            defects.phaseMask[positions[k]] = 1;
        }
    }
    return 0;
}

int AdjustSampleBins::DetectMultiscaleDefects(const QList<unsigned short>& sampleBins, int sampleBintime,
    DetectedDefects& defects, int defectReportBintime)
{
    // The sign tests come first because the remainders would otherwise divide by zero. Bin times
    // 40 and 200 pass, giving 25 bins per millisecond and 5 report bins; 40 and 300 fail. Both
    // error returns leave the caller's results untouched.
    if (sampleBintime <= 0 || defectReportBintime <= 0 || kMsdBintime % sampleBintime != 0
        || defectReportBintime % sampleBintime != 0 || kMsdBintime % defectReportBintime != 0) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("DetectMultiscaleDefects failed due to MSD_BINTIME ") + NimbroLog::num(kMsdBintime)
                + QStringLiteral(" or defectReportBintime ") + NimbroLog::num(defectReportBintime)
                + QStringLiteral(" is not a multiple of sampleBintime ") + NimbroLog::num(sampleBintime)
                + QStringLiteral(" MSD_BINTIME is not a multiple of defectReportBintime"));
        return -1;
    }
    const AlgConfig* config = AlgConfig::instance();
    if (!config || config->MSDSkewnessAdjCoefs.size() < 4) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("DetectMultiscaleDefects failed: MSDSkewnessAdjCoefs needs 4 values"));
        return -1;
    }

    const qsizetype n = sampleBins.size();
    const int perMs = kMsdBintime / sampleBintime;
    // Bins after the last whole millisecond are dropped: 110 bins of 40 microseconds give 4 sums
    // and leave 10 bins unused.
    const qsizetype msCount = n / perMs;
    QList<int> r;
    r.reserve(msCount);
    const unsigned short* bins = sampleBins.constData();
    for (qsizetype j = 0; j < msCount; ++j) {
        // An int is wide enough: at most 1000 bins of at most 65535 add up to 65,535,000.
        int sum = 0;
        for (qsizetype i = j * perMs, end = i + perMs; i < end; ++i)
            sum += bins[i];
        r.append(sum);
    }

    const int reportFactor = kMsdBintime / defectReportBintime;
    defects.multiscaleDefects.clear();
    defects.multiscaleMask.fill(0, n / (defectReportBintime / sampleBintime));
    defects.multiscaleDefectScore = 0.0;
    // Fewer than two milliseconds have no spread to judge a defect by.
    if (msCount < 2)
        return 0;

    double mu = 0.0;
    double s = 0.0;
    sampleMeanAndStdDev(r.constData(), int(msCount), mu, s);

    DetectDeeps deeps(m_analysisParams);
    QList<double> fs;
    deeps.LFilter(r, config->LFilterWidth, config->LFilterWCoef, s * s, fs);
    DescriptiveStats fsStats;
    calcDescriptiveStats(fs.constData(), int(fs.size()), fsStats);
    const double m = double(fs.size());

    // A flat or dark well has no deviation: no skewness and nothing stands out as a defect.
    const bool flat = !(s > 0.0);
    double g = skewnessOf(r, mu, s, m);
    if (g < 0.0) {
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("DetectMultiscaleDefects computes negative skewness ") + NimbroLog::num(g)
                + QStringLiteral(" for mean rb sig ") + NimbroLog::num(mu) + QStringLiteral(" of length ")
                + NimbroLog::num(qint64(msCount)) + QStringLiteral(" std rb sig ") + NimbroLog::num(s));
        // A negative g would make the power below NaN whenever the exponent b is not an integer.
        g = 0.0;
    }

    const QList<double>& coefs = config->MSDSkewnessAdjCoefs;
    const double a = coefs[0], b = coefs[1], c = coefs[2], d = coefs[3];
    // Four-parameter logistic curve in the skewness. For positive b it starts at a for g = 0,
    // passes (a + d) / 2 at g = c and tends to d: with a 6, d 2 and g equal to c, adj is 4.
    const double adj = (a - d) / (std::pow(g / c, b) + 1.0) + d;
    const double q1f = fsStats.lowerQuartile;
    const double q3f = fsStats.upperQuartile;
    const double nSigma = m_analysisParams->NumOfSigma;
    double t = q3f + (q3f - q1f) * adj;
    const double tMol = fsStats.median + nSigma * std::sqrt((fsStats.mean + q3f) * 0.5);
    const double tQ = q1f + nSigma * std::sqrt(q1f);
    // The first case lowers a very high limit for strongly skewed data: tQ 100 and q3f 200 give
    // 120. The other two raise a limit that lies below tQ, the more so the smaller g is in its
    // range: g 0 gives 2 * tQ, 0.5 gives 1.5 * tQ and 1.25 gives 1.25 * tQ.
    if (g > 5.0 && t > 3.0 * tQ && q3f > tQ)
        t = 0.8 * tQ + 0.2 * q3f;
    else if (g >= 1.0 && g < 1.5 && tQ > t)
        t = tQ * (2.5 - g);
    else if (g < 1.0 && tQ > t)
        t = tQ * (2.0 - g);
    const double threshold = std::max(t, tMol);

    int flagged = 0;
    QList<int> clean;
    clean.reserve(msCount);
    uchar* mask = defects.multiscaleMask.data();
    for (qsizetype j = 0; j < msCount; ++j) {
        if (!flat && fs[j] > threshold) {
            ++flagged;
            // One flagged millisecond covers reportFactor report bins: with factor 5, j = 2 marks
            // 10 to 14. The indices stay inside the mask because it is sized from all n bins,
            // including the incomplete last millisecond.
            for (qsizetype i = j * reportFactor, end = i + reportFactor; i < end; ++i) {
                defects.multiscaleDefects.append(int(i));
                mask[i] = 1;
            }
        } else {
            clean.append(r[j]);
        }
    }
    double muClean = 0.0;
    double sdClean = 0.0;
    sampleMeanAndStdDev(clean.constData(), int(clean.size()), muClean, sdClean);
    // The score is the skewness left in the unsmoothed sums once flagged milliseconds are taken
    // out, so it measures what the threshold missed. It is 0 if none remain.
    const double gClean = skewnessOf(clean, muClean, sdClean, double(clean.size()));
    defects.multiscaleDefectScore = gClean > 0.0 ? gClean : 0.0;

    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("DetectMultiscaleDefects:: A=") + NimbroLog::num(a) + QStringLiteral(" B=")
                + NimbroLog::num(b) + QStringLiteral(" C=") + NimbroLog::num(c) + QStringLiteral(" D=")
                + NimbroLog::num(d) + QStringLiteral("\n skewness=") + NimbroLog::num(g)
                + QStringLiteral(" def_rem skewness: ") + NimbroLog::num(gClean)
                + QStringLiteral(" fs_ss.mu=") + NimbroLog::num(fsStats.mean) + QStringLiteral(" fs_ss.std=")
                + NimbroLog::num(fsStats.sd) + QStringLiteral(" msd_mol_thr=") + NimbroLog::num(tMol)
                + QStringLiteral(" adapt_thr=") + NimbroLog::num(t) + QStringLiteral(" msd_thr=")
                + NimbroLog::num(threshold) + QStringLiteral(" msd defects=") + NimbroLog::num(flagged)
                + QStringLiteral(" report_rebin_factor=") + NimbroLog::num(reportFactor)
                + QStringLiteral(" mapped to report bt=") + NimbroLog::num(defectReportBintime)
                + QStringLiteral(" report defs=") + NimbroLog::num(qint64(defects.multiscaleDefects.size())));
    return 0;
}
