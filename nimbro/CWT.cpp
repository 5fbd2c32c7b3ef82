/*
 * Finds peaks in a series with a continuous wavelet transform. ForwardCWT1D fills one row of
 * coefficients per scale, FindLocalMaxima marks the maxima of each row, ChainLocaMax2Ridges links
 * marks of neighbouring scales into ridges, and IdentifyPeaks picks the ridges that stand out from
 * the noise. Rows, masks and scales share one index, which must run from small to large scales:
 * ridges are followed from the last index down, and row 0 serves as the noise reference. The
 * caller provides the rows, each with room for n values, and one mask per scale.
 */
#include "CWT.h"

#include "FFT.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGammaFiveHalves = 1.329340388179137;

// The block maxima of y (length blocks * w), skipping each block's end samples; the first of
// equal values wins. Each found index plus offset is marked when it lies inside marks.
void markBlockMaxima(const std::vector<double>& y, int w, int blocks, int offset, std::vector<int>& marks)
{
    // Each block yields one index even when it is flat, so a mark means the highest inner sample
    // of a block, not a proven peak. A window of at least 3 is needed for a block to have inner
    // samples; FindLocalMaxima passes 5 or more.
    for (int b = 0; b < blocks; ++b) {
        const int begin = b * w + 1;
        const int end = b * w + w - 1; // exclusive
        double best = -DBL_MAX;
        int bestIndex = begin;
        for (int i = begin; i < end; ++i) {
            if (y[size_t(i)] > best) {
                best = y[size_t(i)];
                bestIndex = i;
            }
        }
        const int marked = bestIndex + offset;
        // In the shifted pass the offset can carry an index of the last block past the end; such a
        // mark is dropped.
        if (marked < int(marks.size()))
            marks[size_t(marked)] = 1;
    }
}

} // namespace

int ForwardCWT1D(const double* data, int n, double dt, const double* scales, int nScales, double** rows)
{
    if (n <= 0)
        return 0;
    double mean = 0.0;
    for (int i = 0; i < n; ++i)
        mean += data[i];
    mean /= double(n);

    // Padding to at least n * sqrt(2) keeps the wrap-around of the circular transform away.
    const int k = int(std::ceil(std::log2(double(n)) + 0.5));
    const int L = 1 << k;
    const int padLeft = (L - n) / 2;

    const size_t len = size_t(L);
    std::vector<double> xr(len), xi(len, 0.0);
    std::fill(xr.begin(), xr.begin() + padLeft, data[0] - mean);
    for (int i = 0; i < n; ++i)
        xr[size_t(padLeft + i)] = data[i] - mean;
    std::fill(xr.begin() + padLeft + n, xr.end(), data[n - 1] - mean);
    FourierTransform(xr, xi);

    std::vector<double> w(len);
    // Angular frequencies in transform order: the upper half holds the negative ones. With L = 8
    // and dt = 1, w[1] is pi / 4, w[4] is pi and w[7] is -pi / 4.
    for (int j = 0; j <= L / 2; ++j)
        w[size_t(j)] = 2.0 * kPi * double(j) / (double(L) * dt);
    for (int j = L / 2 + 1; j < L; ++j)
        w[size_t(j)] = -w[size_t(L - j)];

    std::vector<double> yr(len), yi(len);
    for (int s = 0; s < nScales; ++s) {
        const double a = scales[s];
        const double norm = std::sqrt(2.0 * kPi * a / (dt * kGammaFiveHalves));
        for (int j = 0; j < L; ++j) {
            const double aw = a * w[size_t(j)];
            // Fourier transform of the Mexican hat wavelet. It is real and even, so the product's
            // inverse is real apart from rounding and only yr is read. It is 0 at frequency 0, so
            // a constant level adds nothing to a row.
            const double psi = norm * aw * aw * std::exp(-aw * aw / 2.0);
            yr[size_t(j)] = xr[size_t(j)] * psi;
            yi[size_t(j)] = xi[size_t(j)] * psi;
        }
        // The inverse works in place, so yr and yi are refilled for each scale while xr and xi
        // keep the single forward transform.
        InverseFourierTransform(yr, yi);
        double* row = rows[s];
        for (int i = 0; i < n; ++i)
            row[i] = yr[size_t(padLeft + i)] / double(L);
    }
    return 0;
}

int FindLocalMaxima(double** rows, int n, const double* scales, int nScales, QList<QList<int>>& masks)
{
    for (int s = 0; s < nScales; ++s) {
        // The window grows with the wavelet: scale 10 gives 21 samples, while scale 1 would give 3
        // and is raised to 5.
        int window = int(2.0 * scales[s] + 1.0);
        if (window < 5)
            window = 5;
        FindLocalMaximaInRow(rows[s], n, window, masks[s]);
    }
    return 0;
}

int FindLocalMaximaInRow(const double* row, int n, int window, QList<int>& mask)
{
    const int w = window;
    if (n <= 0 || w <= 0)
        return 0;
    // The row is padded with zeros to whole blocks: 23 samples with window 5 give 5 blocks and L =
    // 25.
    const int blocks = int(std::ceil(double(n) / double(w)));
    const int L = blocks * w;

    std::vector<double> y(size_t(L), 0.0);
    std::copy(row, row + n, y.begin());
    std::vector<int> marks(size_t(L), 0);
    markBlockMaxima(y, w, blocks, 0, marks);

    // A second pass over blocks shifted by half a window catches maxima at block edges.
    const int shift = w / 2;
    std::vector<double> y2(size_t(L), 0.0);
    for (int i = 0; i < n - shift; ++i)
        y2[size_t(i)] = row[i + shift];
    for (int i = std::max(L - shift, 0); i < L; ++i)
        y2[size_t(i)] = y[size_t(L - 1)];
    markBlockMaxima(y2, w, blocks, shift, marks);

    std::vector<int> marked;
    for (int i = 0; i < L; ++i)
        if (marks[size_t(i)])
            marked.push_back(i);
    // The pairs are fixed before any mark is cleared, so a cleared sample still competes with its
    // other neighbour. With window 5 and heights 9, 7, 5 at 10, 13, 16, sample 13 loses to 10 and
    // 16 loses to 13, leaving only 10. On equal heights the earlier sample is cleared.
    std::vector<std::pair<int, int>> close;
    for (size_t i = 1; i < marked.size(); ++i)
        if (marked[i] - marked[i - 1] < w)
            close.emplace_back(marked[i - 1], marked[i]);
    for (const auto& [p, q] : close) {
        if (y[size_t(p)] - y[size_t(q)] > 0)
            marks[size_t(q)] = 0;
        else
            marks[size_t(p)] = 0;
    }

    // Only the first n marks are kept; those in the padding are cut off.
    mask.resize(n);
    std::copy(marks.begin(), marks.begin() + n, mask.begin());
    return 0;
}

int ChainLocaMax2Ridges(
    const QList<QList<int>>& masks, const double* scales, int nScales, QList<Ridge>& ridges)
{
    auto markedSamples = [&](int s) {
        QList<int> out;
        const QList<int>& mask = masks[s];
        for (int i = 0; i < int(mask.size()); ++i)
            if (mask[i])
                out.append(i);
        return out;
    };

    // Ridges start at the largest scale that has any maximum, since larger ones offer nothing to
    // link.
    int start = nScales - 1;
    QList<int> first;
    for (; start >= 0; --start) {
        first = markedSamples(start);
        if (!first.isEmpty())
            break;
    }
    if (start < 0) {
        std::printf("No single local maximum is ever identified, so finish up\n");
        return 0;
    }
    for (int p : first) {
        Ridge r;
        r.ScaleIndices.append(start);
        r.Positions.append(p);
        ridges.append(r);
    }

    for (int s = start - 1; s >= 0; --s) {
        // The smallest scales are too noisy to continue a ridge.
        if (scales[s] <= 1.0)
            continue;
        QList<int> maxima = markedSamples(s);
        if (maxima.isEmpty()) {
            // A scale without maxima counts as a miss for every ridge, but ridges are removed only
            // at a later scale that has maxima and still offers no match.
            for (Ridge& r : ridges)
                ++r.Gap;
            continue;
        }
        const int n = int(masks[s].size());
        double win = 2.0 * scales[s] + 1.0;
        if (win < 5.0)
            win = 5.0;

        std::vector<bool> remove(size_t(ridges.size()), false);
        // Ridges choose in list order and a chosen maximum is taken out of the list, so no two
        // ridges share one. The nearest within the window wins, and the lower position on a tie: a
        // ridge last at 50 takes 47 rather than 53.
        for (qsizetype ri = 0; ri < ridges.size(); ++ri) {
            Ridge& r = ridges[ri];
            const int last = r.Positions.last();
            qsizetype best = -1;
            int bestDistance = n + 1;
            for (qsizetype mi = 0; mi < maxima.size(); ++mi) {
                const int p = maxima[mi];
                const int lo = int(std::max(double(p) - win, 0.0));
                const int hi = int(std::min(double(p) + win, double(n - 1)));
                if (lo <= last && last <= hi && std::abs(p - last) < bestDistance) {
                    bestDistance = std::abs(p - last);
                    best = mi;
                }
            }
            if (best >= 0) {
                r.Positions.append(maxima[best]);
                r.ScaleIndices.append(s);
                r.Gap = 0;
                maxima.removeAt(best);
            } else if (++r.Gap > 3) {
                remove[size_t(ri)] = true;
            }
        }
        QList<Ridge> kept;
        kept.reserve(ridges.size());
        for (qsizetype ri = 0; ri < ridges.size(); ++ri)
            if (!remove[size_t(ri)])
                kept.append(std::move(ridges[ri]));
        ridges = std::move(kept);

        // Maxima that no ridge claimed begin ridges of their own at this scale.
        for (int p : maxima) {
            Ridge r;
            r.ScaleIndices.append(s);
            r.Positions.append(p);
            ridges.append(r);
        }
    }
    return 0;
}

int IdentifyPeaks(double** rows, int n, const QList<Ridge>& ridges, double snrThreshold,
    int minStartScaleIndex, QList<int> allowedScaleIndices, int nearWindow, IdentifiedPeaks& peaks)
{
    const qsizetype count = ridges.size();
    QList<int> peakPos(count);
    QList<RidgePeakInfo> infos(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Ridge& r = ridges[i];
        RidgePeakInfo& info = infos[i];
        // Ridges run from large to small scales, so the last position is the one at the finest
        // scale reached, while the first scale index is the largest.
        peakPos[i] = r.Positions.last();
        info.StartScaleIndex = r.ScaleIndices.first();
        const QList<int> common = IntersectSortedIndices(r.ScaleIndices, allowedScaleIndices);
        if (common.isEmpty())
            continue;
        info.Amplitude = -DBL_MAX;
        info.PeakScaleIndex = -1;
        // Every position of the ridge is paired with every allowed scale it reached.
        for (int c : common) {
            for (int p : r.Positions) {
                const double v = std::fabs(rows[c][p]);
                if (v > info.Amplitude) {
                    info.Amplitude = v;
                    info.PeakScaleIndex = c;
                }
            }
        }
        if (info.PeakScaleIndex < 0)
            std::fprintf(stderr,
                "Something is very wrong because there is no cwt coefficients for the ridge %d\n", int(i));
    }

    const QList<double> snr = ComputePeakSNR(rows, n, peakPos, 100, infos);

    std::vector<bool> selected(size_t(count), false);
    double threshold = snrThreshold;
    // The limit is halved until at least three ridges pass, for at most ten passes: a threshold of
    // 4 goes to 2, 1 and so on, down to 4 / 512 in the last. The length and border tests come
    // afterwards, so fewer than three peaks may be returned.
    for (int pass = 0; pass < 10; ++pass) {
        int chosen = 0;
        for (qsizetype i = 0; i < count; ++i) {
            selected[size_t(i)] = snr[i] > threshold;
            chosen += selected[size_t(i)] ? 1 : 0;
        }
        if (chosen >= 3)
            break;
        threshold /= 2.0;
    }

    std::vector<bool> longEnough(size_t(count), false);
    for (qsizetype i = 0; i < count; ++i) {
        if (infos[i].StartScaleIndex < minStartScaleIndex)
            continue;
        // A ridge that starts at a large enough scale also vouches for ridges ending less than
        // nearWindow samples away, so a short ridge beside a long one can be kept.
        for (qsizetype j = 0; j < count; ++j)
            if (std::abs(peakPos[j] - peakPos[i]) < nearWindow)
                longEnough[size_t(j)] = true;
    }

    const int half = nearWindow / 2;
    for (qsizetype i = 0; i < count; ++i) {
        // Peaks close to either end are dropped: with n = 1000 and nearWindow 10, positions 6 to
        // 995 remain.
        const bool inside = half < peakPos[i] && peakPos[i] <= n - half;
        if (!selected[size_t(i)] || !longEnough[size_t(i)] || !inside)
            continue;
        peaks.Positions.append(peakPos[i]);
        peaks.SNRs.append(snr[i]);
        peaks.ScaleIndices.append(infos[i].PeakScaleIndex);
        peaks.Amplitudes.append(infos[i].Amplitude);
    }
    // Holds the positions of all ridges, chosen or not, unlike the four parallel lists above.
    peaks.RidgePeakPositions = peakPos;
    return 0;
}

QList<double> ComputePeakSNR(
    double** rows, int n, const QList<int>& peakPositions, int halfWindow, QList<RidgePeakInfo>& infos)
{
    QList<double> snrs;
    snrs.reserve(peakPositions.size());
    std::vector<double> window;
    for (qsizetype i = 0; i < peakPositions.size(); ++i) {
        const int p = peakPositions[i];
        const int lo = std::max(p - halfWindow, 0);
        const int hi = std::min(p + halfWindow, n - 1);
        double noise = 0.0;
        if (hi > lo) {
            // The rank-th smallest of the window is the element a sorted copy would hold there.
            window.resize(size_t(hi - lo));
            for (int j = lo; j < hi; ++j)
                window[size_t(j - lo)] = std::fabs(rows[0][j]);
            // Noise is about the 95th percentile of the absolute coefficients around the peak at
            // the smallest scale. A full window of 200 values gives rank 190, and the rank stays
            // below the window size, as nth_element needs for reading the result.
            const size_t rank = size_t(std::floor(0.95 * double(hi - lo)));
            std::nth_element(window.begin(), window.begin() + qsizetype(rank), window.end());
            noise = window[rank];
        } else if (lo >= 0 && lo < n) {
            noise = std::fabs(rows[0][lo]);
        }
        infos[i].Noise = noise;
        // The noise floor of 0.001 prevents a division by zero: amplitude 2 over zero noise gives
        // 2000.
        snrs.append(infos[i].Amplitude / (noise < 0.001 ? 0.001 : noise));
    }
    return snrs;
}

// The arguments are copies, so sorting leaves the caller's lists alone; it is needed because a
// ridge stores its scale indices in descending order. Repeated values are matched one for one: 2,
// 2, 3 and 2, 3 give 2, 3.
QList<int> IntersectSortedIndices(QList<int> a, QList<int> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QList<int> out;
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            out.append(a[i]);
            ++i;
            ++j;
        }
    }
    return out;
}
