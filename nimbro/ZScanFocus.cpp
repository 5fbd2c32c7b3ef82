/*
 * Locates the two bottoms of a well by turning a raw scan into a smoothed profile, transforming it
 * at several scales, linking the maxima across scales into ridges and picking two of the resulting
 * peaks. Settings are read afresh for each call and passed on by value, so the object holds no
 * state between calls apart from its Nimbro pointer. Peak choice works in rebinned indices, while
 * hints come in and results go out in raw samples. The last step goes back to the raw counts
 * around each chosen bottom, so it has to follow the choice of peaks.
 */
#include "ZScanFocus.h"

#include "AlgConfig.h"
#include "CWT.h"
#include "Nimbro.h"
#include "NimbroLog.h"
#include "SampleStatistics.h"
#include "Utils.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using NimbroLog::num;

namespace {

// These defaults apply when there is no AlgConfig, except reBinNum, which readSettings then sets
// itself.
struct Settings
{
    int reBinNum = 0;
    int filterWS = 1;
    double snrThrCoe = 1.0;
    double sigStrThr = 2.0;
    int outerHint = 0;
    int thicknessHint = 0;
    QList<double> scales { 1, 3, 5, 7, 9, 11, 13, 15 };
};

// A hint outside the scan means no hint.
int validHint(int hint, int n)
{
    // 0 is the value for no hint, so a hint at sample 0 cannot be expressed.
    return hint < 0 || hint >= n ? 0 : hint;
}

// Replaces unusable configured values one by one. Hints are checked against n, the raw scan
// length, because they are divided by the rebin factor only later.
Settings readSettings(int n, int binTime)
{
    Settings s;
    const AlgConfig* config = AlgConfig::instance();
    if (!config) {
        // detectWellBottoms computes reBinNum * 10 / binTime, so this choice gives a factor of 10
        // for an ordinary positive bin time.
        s.reBinNum = binTime;
        return s;
    }
    s.reBinNum = config->ZScanReBinNum;
    s.filterWS = config->ZScanFilterWS < 1 ? 1 : config->ZScanFilterWS;
    // Only negative coefficients fall back to the default; 0 is kept and reduces the
    // quartile-based threshold to the upper quartile itself.
    s.snrThrCoe = config->SNRThrCoe < 0.0 ? 1.0 : config->SNRThrCoe;
    s.sigStrThr = config->SigStrThr < 0.0 ? 2.0 : config->SigStrThr;
    s.outerHint = validHint(config->OuterBottomHint, n);
    s.thicknessHint = validHint(config->BottomThicknessHint, n);
    s.scales = config->ZScanScals;
    return s;
}

// Index of the largest SNR among the entries of positions that pass `take` (the first of
// equal SNRs), or -1.
template <typename Pred>
qsizetype strongest(const QList<int>& positions, const QList<double>& snrs, Pred take)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < positions.size(); ++i)
        if (take(positions[i]) && (best < 0 || snrs[i] > snrs[best]))
            best = i;
    return best;
}

// The position nearest to hint among those that pass `take` (the first on a tie), or 0.
template <typename Pred> int nearestTo(const QList<int>& positions, int hint, Pred take)
{
    // 0 doubles as the answer for no match, which is why callers treat only positions from 1 up as
    // found.
    int result = 0;
    int bestDistance = -1;
    for (int p : positions) {
        if (!take(p))
            continue;
        const int d = std::abs(p - hint);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            result = p;
        }
    }
    return result;
}

} // namespace

ZScanFocus::ZScanFocus(Nimbro* nimbro)
    : m_nimbro(nimbro)
{
}

ZScanFocus::~ZScanFocus() = default;

// On -2 and -1 the bottoms and peak lists in out are left as the caller passed them. On -20 they
// are filled in, so the return value has to be checked before they are used.
int ZScanFocus::detectWellBottoms(const QList<unsigned short>& zscan, int binTime, WellZScanOutput& out)
{
    const int n = int(zscan.size());
    const Settings settings = readSettings(n, binTime);

    ZScanParam param;
    param.FilterWS = settings.filterWS;
    param.SNRThrCoe = settings.snrThrCoe;
    param.SigStrThr = settings.sigStrThr;
    param.OuterBottomHint = settings.outerHint;
    param.BottomThicknessHint = settings.thicknessHint;
    param.ReBinFactor = 1;
    // Without analysis parameters the factor stays 1 and the scan is not rebinned. A differing bin
    // time only causes a warning; the factor is computed from the caller's binTime.
    if (const AnalysisParams* params = m_nimbro ? m_nimbro->getAnalysisParameters() : nullptr) {
        if (params->AnalysisBinTime != binTime)
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("alg config's APD Bin time: ") + num(params->AnalysisBinTime)
                    + QStringLiteral(", is not equal to sever side bin time."));
        // A bin time of 0 or less cannot size a rebinned sample; it is taken as no rebinning.
        param.ReBinFactor = binTime > 0 ? settings.reBinNum * 10 / binTime : 0;
        // The division is in integers: a setting of 50 with bin time 100 gives 500 / 100 = 5, but
        // 5 with bin time 100 gives 50 / 100 = 0 and is raised to 1 here. The later divisions by
        // the factor rely on it being at least 1.
        if (param.ReBinFactor < 1) {
            param.ReBinFactor = 1;
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("APD Bin time : ") + num(params->AnalysisBinTime)
                    + QStringLiteral(", is set larger than 500us for accurate z-scan."));
        }
    }
    const QList<double>& scales = settings.scales;
    const int nScales = int(scales.size());

    if (NimbroLog::enabled()) {
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("Sample length: ") + num(n) + QStringLiteral(", ZS parameters: rebin ")
                + num(param.ReBinFactor) + QStringLiteral(", filter ws ") + num(param.FilterWS)
                + QStringLiteral(", Sig strength threshold coe ") + num(param.SigStrThr)
                + QStringLiteral(", SNR threshold coe ") + num(param.SNRThrCoe)
                + QStringLiteral(", ZScale[0] ") + num(scales.isEmpty() ? 0.0 : scales.first())
                + QStringLiteral(" ZScale[end] ") + num(scales.isEmpty() ? 0.0 : scales.last())
                + QStringLiteral(" slen ") + num(nScales) + QStringLiteral(", well outer bottom hint ")
                + num(param.OuterBottomHint) + QStringLiteral(", COP thickness hint ")
                + num(param.BottomThicknessHint));
    }

    // Leaves at least five profile samples for the steps below. At factor 10, a scan of 49 counts
    // gives 4 and is refused, while 50 counts go on.
    if (n / param.ReBinFactor < 5) {
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("Not enough samples based on parameter setting: ") + num(n)
                + QStringLiteral(" or change rebinning ") + num(param.ReBinFactor));
        return -2;
    }

    double* rawProfile = nullptr;
    const int m = ReBinFilterData(zscan, param.ReBinFactor, param.FilterWS, rawProfile);
    // Takes over the new[] array at once, so it is released on every way out of the function.
    const std::unique_ptr<double[]> profile(rawProfile);
    AlgLogger::write(AlgLogger::Info, QStringLiteral(" ReBinFilterData done ok."));

    AlgLogger::write(AlgLogger::Info,
        QStringLiteral("ForwardCWT1D parameters: dlen ") + num(m) + QStringLiteral(" dt ") + num(1.0)
            + QStringLiteral(" slen ") + num(nScales));
    // rowStore owns one row of m coefficients per scale; rows only points into it, so rowStore
    // must not be resized while rows is in use.
    std::vector<std::vector<double>> rowStore(
        static_cast<size_t>(nScales), std::vector<double>(static_cast<size_t>(m)));
    std::vector<double*> rows(static_cast<size_t>(nScales));
    for (int s = 0; s < nScales; ++s)
        rows[size_t(s)] = rowStore[size_t(s)].data();
    ForwardCWT1D(profile.get(), m, 1.0, scales.constData(), nScales, rows.data());
    AlgLogger::write(AlgLogger::Info, QStringLiteral(" ForwardCTW1D done ok."));

    QList<QList<int>> masks(nScales);
    FindLocalMaxima(rows.data(), m, scales.constData(), nScales, masks);
    AlgLogger::write(AlgLogger::Info, QStringLiteral(" FindLocalMaxima done ok."));

    QList<Ridge> ridges;
    ChainLocaMax2Ridges(masks, scales.constData(), nScales, ridges);
    AlgLogger::write(
        AlgLogger::Info, QStringLiteral(" ChainLocaMax2Ridges done with ridges ") + num(int(ridges.size())));

    // Holds scale indices, not scale values. The two first scales are left out, so the eight
    // default scales give indices 2 to 7.
    QList<int> allowed;
    for (int s = 2; s < nScales; ++s)
        allowed.append(s);
    IdentifiedPeaks peaks;
    IdentifyPeaks(rows.data(), m, ridges, 3.0, nScales - 1, allowed, 25, peaks);

    int result = 0;
    if (peaks.Positions.isEmpty()) {
        std::fprintf(stderr, "Error: Failed to identify peaks\n");
        result = -1;
        AlgLogger::write(AlgLogger::Critical, QStringLiteral(" IdentifyPeaks failed to identify any peaks."));
    }
    AlgLogger::write(AlgLogger::Info,
        QStringLiteral(" IdentifyPeaks done with peaks ") + num(int(peaks.Positions.size())));

    // Skipped when there are no peaks; the log line after it then shows whatever out held on
    // entry.
    if (result == 0)
        MatchWellBottoms(profile.get(), m, peaks, param, out);
    AlgLogger::write(AlgLogger::Info,
        QStringLiteral(" MatchWellBottoms done with ob ") + num(out.OuterBottom) + QStringLiteral(" ib ")
            + num(out.InnerBottom));

    if (result == 0) {
        // Rebinning leaves a bottom known only to its group. At factor 10 a centre of 125 is
        // searched from 120 to 130, which covers the whole group 120 to 129; the window covers
        // whole groups up to factor 11.
        LocalSearchMaxTimeDomain(zscan, 5, out);
        const int ob = out.OuterBottomRefined;
        const int ib = out.InnerBottomRefined;
        // Both positions are needed for the comparison. A refined position of 0 counts as not
        // found, so the test is skipped and the result stays 0.
        if (ob > 0 && ob < n && ib > 0 && ib < n) {
            double mean = 0.0, sd = 0.0;
            sampleMeanAndStdDev(zscan.constData(), n, mean, sd);
            const unsigned short inAmp = zscan[ib];
            const unsigned short outAmp = zscan[ob];
            // An inner bottom far brighter than the outer one means the two were mistaken.
            if (double(inAmp) > double(outAmp) + sd) {
                AlgLogger::write(AlgLogger::Info,
                    QStringLiteral("retrial return with in_amp ") + num(int(inAmp))
                        + QStringLiteral(", out_amp ") + num(int(outAmp)) + QStringLiteral(" stdev ")
                        + num(sd));
                // With an outer count of 200 and a deviation of 50, an inner count of 250 still
                // passes and 251 ends here.
                result = -20;
            }
        }
    }
    AlgLogger::write(AlgLogger::Info,
        QStringLiteral(" Finished with LocalSearchMaxTimeDomain done with ob ") + num(out.OuterBottomRefined)
            + QStringLiteral(" ib ") + num(out.InnerBottomRefined));
    return result;
}

// Smooths with a running sum, so the cost per sample does not grow with the window. Counts after
// the last whole group are dropped. Window settings 2 and 3 both give a width of 3, since the
// width must be odd to be centred.
int ZScanFocus::ReBinFilterData(
    const QList<unsigned short>& zscan, int reBinFactor, int windowSetting, double*& profile)
{
    const int f = reBinFactor < 1 ? 1 : reBinFactor;
    const int m = int(zscan.size()) / f;
    const int half = windowSetting > 1 ? windowSetting / 2 : 0;
    const int width = 2 * half + 1;

    // Whole counts summed as integers are exact; the wide type keeps saturated scans in range.
    std::vector<qint64> padded(size_t(m + 2 * half));
    const unsigned short* counts = zscan.constData();
    for (int i = 0; i < m; ++i) {
        qint64 sum = 0;
        for (int j = 0; j < f; ++j)
            sum += counts[i * f + j];
        padded[size_t(half + i)] = sum;
    }
    // Repeating the end values gives the first and last samples a full window; zeros there would
    // pull the ends of the profile down.
    for (int i = 0; i < half && m > 0; ++i) {
        padded[size_t(i)] = padded[size_t(half)];
        padded[size_t(half + m + i)] = padded[size_t(half + m - 1)];
    }

    // At least one element is allocated, so the caller gets an array to release even when m is 0.
    profile = new double[size_t(m > 0 ? m : 1)];
    qint64 window = 0;
    // Primed with one entry less than the width, as each pass below adds the newest entry, stores
    // the mean and then removes the oldest. For sums 3, 6, 9 and width 3 the padded list is 3, 3,
    // 6, 9, 9 and the profile becomes 4, 6, 8.
    for (int j = 0; j < width - 1 && j < int(padded.size()); ++j)
        window += padded[size_t(j)];
    for (int i = 0; i < m; ++i) {
        window += padded[size_t(i + width - 1)];
        profile[i] = double(window) / double(width);
        window -= padded[size_t(i)];
    }
    return m;
}

// Derives two SNR limits from the peaks themselves. With three peaks or fewer both limits are 0,
// as so few values say little about their spread.
int ZScanFocus::DetermineThresValues(
    QList<double>& snrs, QList<int>& positions, ZScanParam param, double& lower, double& upper)
{
    const int count = int(positions.size());
    if (count <= 3 || snrs.size() < count) {
        lower = upper = 0.0;
        return 0;
    }
    DescriptiveStats stats;
    calcDescriptiveStats(snrs.constData(), count, stats);
    const double a = stats.median;
    // Four to seven peaks use the mean, eight or more a limit above the upper quartile. SNRs 2, 3,
    // 4, 5, 11 have median 4 and mean 5, so lower is 4 and upper is 5.
    const double b = count <= 7
        ? stats.mean
        : stats.upperQuartile + param.SNRThrCoe * (stats.upperQuartile - stats.lowerQuartile);
    // The mean can lie below the median, so the two are sorted to keep lower <= upper.
    lower = std::min(a, b);
    upper = std::max(a, b);
    return 0;
}

// Filters the peaks by height and SNR, lets the two Locate methods choose, then converts the
// choice to raw samples. Fields of a bottom that was not found are left unchanged.
int ZScanFocus::MatchWellBottoms(
    const double* profile, int m, const IdentifiedPeaks& peaks, ZScanParam param, WellZScanOutput& out)
{
    QList<double> snrs = peaks.SNRs;
    QList<int> positions = peaks.Positions;
    double lower = 0.0, upper = 0.0;
    DetermineThresValues(snrs, positions, param, lower, upper);

    DescriptiveStats stats;
    calcDescriptiveStats(profile, m, stats);
    // Taking the smaller value keeps a few very high samples from raising the limit through the
    // mean. With quartiles 10 and 20 and coefficient 2 the second term is 40, so a mean of 60
    // gives 40 and a mean of 25 gives 25.
    const double sigThr = std::min(
        stats.mean, stats.upperQuartile + param.SigStrThr * (stats.upperQuartile - stats.lowerQuartile));

    QList<int> lowPositions, highPositions;
    QList<double> lowSNRs, highSNRs;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const int p = positions[i];
        // The range test must come first, as p indexes the profile.
        if (p < 0 || p >= m || profile[p] < sigThr)
            continue;
        if (snrs[i] >= lower) {
            lowPositions.append(p);
            lowSNRs.append(snrs[i]);
        }
        // Since upper >= lower, each high peak is also in the low lists.
        if (snrs[i] >= upper) {
            highPositions.append(p);
            highSNRs.append(snrs[i]);
        }
    }

    const int f = param.ReBinFactor;
    int outer = 0, inner = 0;
    if (!lowPositions.isEmpty()) {
        // Hints are scaled to rebinned indices. A raw hint below f becomes 0 and so counts as
        // none.
        const int outerHint = param.OuterBottomHint / f;
        outer = LocateOuterWellBottom(lowPositions, lowSNRs, highPositions, highSNRs, outerHint);
        if (lowPositions.size() >= 2) {
            int innerHint = 0;
            // The thickness is added to the outer hint if there is one, otherwise to the outer
            // bottom just located, so the outer search must run first. At factor 10, an outer hint
            // of 400 and a thickness of 150 give 40 + 15 = 55.
            if (param.BottomThicknessHint != 0) {
                const int t = param.BottomThicknessHint / f;
                innerHint = outerHint >= 1 ? outerHint + t : outer + t;
            }
            inner = LocateInnerWellBottom(lowPositions, lowSNRs, highPositions, highSNRs, outer, innerHint);
        }
    }

    // Finds the chosen peaks again in the unfiltered lists, because ScaleIndices is indexed like
    // those and not like the low and high lists.
    qsizetype outerPeak = -1, innerPeak = -1;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (positions[i] == outer)
            outerPeak = i;
        else if (positions[i] == inner)
            innerPeak = i;
    }
    if (outer >= 1) {
        // Adding f / 2 gives the middle of the group: index 12 at factor 10 stands for raw samples
        // 120 to 129 and becomes 125.
        out.OuterBottom = f * outer + f / 2;
        if (outerPeak >= 0) {
            out.OuterBottomSNR = snrs[outerPeak];
            out.OuterBottomScale = peaks.ScaleIndices[outerPeak];
        }
    }
    if (inner >= 1) {
        out.InnerBottom = f * inner + f / 2;
        if (innerPeak >= 0) {
            out.InnerBottomSNR = snrs[innerPeak];
            out.InnerBottomScale = peaks.ScaleIndices[innerPeak];
        }
    }

    // All peaks are reported, including those the thresholds turned down. Positions are appended
    // but SNRs replaced, so the two lists match by index only if PeakPositions was empty on entry.
    for (int p : positions)
        out.PeakPositions.append(f * p + f / 2);
    out.PeakSNRs = snrs;
    return 0;
}

// A hint decides by distance alone, over the low peaks. Without one, SNR decides, among the high
// peaks if there are at least two and otherwise among the low ones.
int ZScanFocus::LocateOuterWellBottom(QList<int> lowPositions, QList<double> lowSNRs,
    QList<int> highPositions, QList<double> highSNRs, int hint)
{
    if (hint >= 1)
        return nearestTo(lowPositions, hint, [](int) { return true; });

    const bool useHigh = highPositions.size() >= 2;
    const QList<int>& positions = useHigh ? highPositions : lowPositions;
    const QList<double>& snrs = useHigh ? highSNRs : lowSNRs;
    const qsizetype a = strongest(positions, snrs, [](int) { return true; });
    if (a < 0)
        return 0;
    const int aPos = positions[a];
    // With SNR 10 at 80 and SNR 4 at 50, 3 * 4 = 12 exceeds 10 and 50 is returned; with SNR 3 at
    // 50 the product is 9 and 80 stays.
    const qsizetype b = strongest(positions, snrs, [aPos](int p) { return p != aPos; });
    // A strong enough peak before the strongest is the outer bottom (the inner one can be brighter).
    if (b >= 0 && 3.0 * snrs[b] > snrs[a] && positions[b] < aPos)
        return positions[b];
    return aPos;
}

// Considers only peaks after outer, so outer must already be settled. If the high list is in use
// and has none there, the result is 0; the low list is not tried.
int ZScanFocus::LocateInnerWellBottom(QList<int> lowPositions, QList<double> lowSNRs,
    QList<int> highPositions, QList<double> highSNRs, int outer, int hint)
{
    auto beyond = [outer](int p) { return p > outer; };
    if (hint >= 1)
        return nearestTo(lowPositions, hint, beyond);

    const bool useHigh = highPositions.size() >= 2;
    const QList<int>& positions = useHigh ? highPositions : lowPositions;
    const QList<double>& snrs = useHigh ? highSNRs : lowSNRs;
    const qsizetype a = strongest(positions, snrs, beyond);
    if (a < 0)
        return 0;
    const int aPos = positions[a];
    const qsizetype b = strongest(positions, snrs, [outer, aPos](int p) { return p > outer && p != aPos; });
    // Of two peaks of similar strength the nearer to outer wins. With SNR 10 at 80, a peak at 65
    // is taken at SNR 6, as 12 > 10, but not at SNR 5, as 10 is not above 10.
    if (b >= 0 && 2.0 * snrs[b] > snrs[a])
        return std::min(aPos, positions[b]);
    return aPos;
}

// Moves each found bottom to the highest raw count nearby; the first of equal counts wins. Bottoms
// below 1 are skipped.
int ZScanFocus::LocalSearchMaxTimeDomain(
    const QList<unsigned short>& zscan, int halfWindow, WellZScanOutput& out)
{
    const int n = int(zscan.size());
    // The bottoms may hold the caller's values; the search stays inside the scan.
    auto refine = [&](int centre, int& refined, int& amp) {
        const int from = std::max(centre - halfWindow, 0);
        const int to = centre + halfWindow >= n ? n - 1 : centre + halfWindow;
        // Happens when the centre lies too far past the end, or the scan is empty; refined and amp
        // then keep their values.
        if (from > to)
            return;
        int best = from;
        for (int i = from + 1; i <= to; ++i)
            if (zscan[i] > zscan[best])
                best = i;
        refined = best;
        amp = zscan[best];
    };
    if (out.OuterBottom >= 1)
        refine(out.OuterBottom, out.OuterBottomRefined, out.OuterBottomAmp);
    if (out.InnerBottom >= 1)
        refine(out.InnerBottom, out.InnerBottomRefined, out.InnerBottomAmp);
    return 0;
}
