/*
 * Counts the bins whose photon count exceeds a background level plus a sigma-based margin, sums
 * their photons, and scales the totals to a standard scan time. The two DEp counts share
 * countAbove and finishCount and differ in where a bin's level comes from; the two EPp counts run
 * their own loops, skip defect bins and also sum event photons over every usable bin. Event totals
 * are reset on entry, but output lists are appended to, so a caller wanting one call's entries
 * must pass them empty. The m_ results describe the latest call that set them.
 */
#include "DetectDeeps.h"

#include "NimbroLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

DetectDeeps::DetectDeeps(AnalysisParams* params)
    : m_analysisParams(params)
{
}

DetectDeeps::~DetectDeeps() = default;

// Wanted scan time over the time the bins cover, both in microseconds: 60 s wanted and 30000 bins
// of 1000 us (30 s) give 2. The callers check that bins and binTime are positive before this
// division.
double DetectDeeps::normalisation(qint64 bins, double binTime) const
{
    return double(m_analysisParams->NormalizeWellScanTimeInSeconds) * 1000000.0 / (double(bins) * binTime);
}

double DetectDeeps::levelMargin(double noiseLevel) const
{
    double level = noiseLevel;
    // The geometric mean of the two noises replaces noiseLevel: BaselineNoise 1 and noiseLevel 16
    // give 4, hence a margin of 2 * NumOfSigma instead of 4 * NumOfSigma.
    if (m_analysisParams->BaselineNoise > 0.0)
        level = std::sqrt(m_analysisParams->BaselineNoise * noiseLevel);
    return m_analysisParams->NumOfSigma * std::sqrt(level);
}

template <typename LevelAt>
void DetectDeeps::countAbove(const QList<unsigned short>& sampleBins, LevelAt levelAt, double& detectedEvents,
    double& detectedEventPhotons, QList<int>* eventPositions) const
{
    detectedEvents = 0.0;
    detectedEventPhotons = 0.0;
    const qsizetype n = sampleBins.size();
    const unsigned short* bins = sampleBins.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const double base = levelAt(i);
        const double c = bins[i];
        // The margin decides whether a bin is an event but is not taken off its photons: with base
        // 4 and offset 6, a count of 10 is no event, while 11 is one and adds 7.
        if (c > base + m_levelOffset) {
            detectedEvents += 1.0;
            detectedEventPhotons += c - base;
            if (eventPositions)
                eventPositions->append(int(i));
        }
    }
}

void DetectDeeps::finishCount(qsizetype n, unsigned short binTime, double noiseLevel, double& detectedEvents,
    double& detectedEventPhotons)
{
    // Taken before scaling, so it stays a whole number of bins.
    m_eventCount = int(detectedEvents);
    // Built from noiseLevel alone, so it can differ from the limit countAbove applied, which is
    // the bin's level plus m_levelOffset.
    m_eventThreshold = noiseLevel + m_analysisParams->NumOfSigma * std::sqrt(noiseLevel);
    if (n >= 1 && binTime > 0 && m_analysisParams->NormalizeWellScanTimeInSeconds > 0) {
        const double factor = normalisation(n, binTime);
        detectedEvents *= factor;
        detectedEventPhotons *= factor;
    }
}

int DetectDeeps::DetectDEpAtLevel(const QList<unsigned short>& sampleBins, unsigned short binTime,
    double level, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
    QList<int>* eventPositions)
{
    // countAbove reads m_levelOffset, so it must be set first.
    m_levelOffset = levelMargin(noiseLevel);
    countAbove(
        sampleBins, [level](qsizetype) { return level; }, detectedEvents, detectedEventPhotons,
        eventPositions);
    finishCount(sampleBins.size(), binTime, noiseLevel, detectedEvents, detectedEventPhotons);
    return 0;
}

int DetectDeeps::DetectDEp(const QList<unsigned short>& sampleBins, unsigned short binTime,
    const QList<double>& levels, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
    QList<int>& eventPositions)
{
    m_levelOffset = levelMargin(noiseLevel);
    const qsizetype n = sampleBins.size();
    // Bins past the end of levels fall back to noiseLevel, and surplus levels are ignored.
    const qsizetype withLevel = std::min(n, levels.size());
    const double* level = levels.constData();
    countAbove(
        sampleBins, [=](qsizetype i) { return i < withLevel ? level[i] : noiseLevel; }, detectedEvents,
        detectedEventPhotons, &eventPositions);
    // A length mismatch is only reported: the count stands, is scaled below, and the method still
    // returns 0.
    if (n != levels.size()) {
        if (NimbroLog::enabled())
            AlgLogger::write(AlgLogger::Fatal,
                QStringLiteral(" Incorrect counting: bin_cnt=") + NimbroLog::num(qint64(n))
                    + QStringLiteral(" snVec.length()=") + NimbroLog::num(qint64(levels.size()))
                    + QStringLiteral(" deSignal=") + NimbroLog::num(detectedEvents));
        else
            printf("Fatal: Something is terriblly wrong in DetectDEpEPp to cnt=%d, but len(snVec)=%d\n",
                int(n), int(levels.size()));
    }
    finishCount(n, binTime, noiseLevel, detectedEvents, detectedEventPhotons);
    return 0;
}

int DetectDeeps::DetectDEpEPp(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
    const QList<double>& levels, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
    QList<int>& eventPositions, double& eventPhotons, QList<double>& thresholds)
{
    m_eventThreshold = noiseLevel + m_analysisParams->NumOfSigma * std::sqrt(noiseLevel);
    m_levelOffset = levelMargin(noiseLevel);
    detectedEvents = 0.0;
    detectedEventPhotons = 0.0;
    eventPhotons = 0.0;

    // Photons of a bin below the level: c - sqrt(0.75) * c^0.9, looked up for small counts.
    const double rootThreeQuarters = std::sqrt(0.75);
    constexpr int tableSize = 64;
    double belowLevel[tableSize];
    for (int c = 0; c < tableSize; ++c)
        belowLevel[c] = c == 0 ? 0.0 : double(c) - rootThreeQuarters * std::pow(double(c), 0.9);

    const qsizetype n = sampleBins.size();
    const bool anyDefects = !defects.beadDefects.isEmpty() || !defects.phaseDefects.isEmpty();
    qsizetype usable = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (anyDefects && isDefectBin(sampleBins, int(i), defects))
            continue;
        // levels has one entry per usable bin, so it is indexed by usable, not i: if only bin 2 is
        // a defect, bin 3 reads levels[2].
        const double base = usable < levels.size() ? levels[usable] : noiseLevel;
        ++usable;
        const double threshold = base + m_levelOffset;
        thresholds.append(threshold);
        const unsigned short count = sampleBins[i];
        const double c = count;
        if (c > threshold) {
            detectedEvents += 1.0;
            detectedEventPhotons += c - base;
            eventPositions.append(int(i));
            // Measured from noiseLevel, not from the bin's base. With base 2, offset 3 and
            // noiseLevel 10, a count of 6 adds 4 to detectedEventPhotons but -4 here, which is how
            // this sum can turn negative.
            eventPhotons += c - noiseLevel;
        } else if (c > noiseLevel) {
            // With noiseLevel 8, a count of 10 that is no event adds 10 - 6 = 4.
            eventPhotons += c - 0.75 * noiseLevel;
        } else if (count < tableSize) {
            // The table and the last branch use one formula; a count of 1 gives about 0.13.
            eventPhotons += belowLevel[count];
        } else {
            eventPhotons += c - rootThreeQuarters * std::pow(c, 0.9);
        }
    }
    if (usable != levels.size())
        AlgLogger::write(AlgLogger::Fatal,
            QStringLiteral(" Incorrect counting: bin_cnt=") + NimbroLog::num(qint64(usable))
                + QStringLiteral(" snVec.length()=") + NimbroLog::num(qint64(levels.size()))
                + QStringLiteral(" deP=") + NimbroLog::num(detectedEvents));
    if (eventPhotons < 0.0 || usable == 0)
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("Negative EPp or no valid bins: bin_cnt=") + NimbroLog::num(qint64(usable))
                + QStringLiteral(" deP=") + NimbroLog::num(detectedEventPhotons) + QStringLiteral(" epP=")
                + NimbroLog::num(eventPhotons) + QStringLiteral(" NL=") + NimbroLog::num(noiseLevel));
    m_eventCount = int(detectedEvents);
    // The factor rests on usable bins, which makes up for time lost to defects: skipping half the
    // bins doubles it. It stays 1 when a needed setting is not positive or no bin is usable.
    double factor = 1.0;
    if (usable > 0 && m_analysisParams->NormalizeWellScanTimeInSeconds > 0
        && m_analysisParams->AnalysisBinTime > 0)
        factor = normalisation(usable, m_analysisParams->AnalysisBinTime);
    detectedEvents *= factor;
    detectedEventPhotons *= factor;
    eventPhotons *= factor;
    AlgLogger::write(AlgLogger::Fatal,
        QStringLiteral("DetectDeeps::DetectDEpEPp bin_cnt=") + NimbroLog::num(qint64(usable))
            + QStringLiteral(" snVec.length()=") + NimbroLog::num(qint64(levels.size()))
            + QStringLiteral(" des=") + NimbroLog::num(m_eventCount) + QStringLiteral(" scaling=")
            + NimbroLog::num(factor));
    return 0;
}

int DetectDeeps::DetectDEpEPpRovurIri(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
    double noiseLevel, double& detectedEvents, double& detectedEventPhotons, QList<int>& eventPositions,
    double& eventPhotons)
{
    // This one limit judges every bin here; BaselineNoise has no part in it, and m_levelOffset
    // keeps its value from an earlier call.
    m_eventThreshold = noiseLevel + m_analysisParams->NumOfSigma * std::sqrt(noiseLevel);
    detectedEvents = 0.0;
    detectedEventPhotons = 0.0;
    eventPhotons = 0.0;

    // The event photons of a bin depend on its count alone: looked up for small counts.
    const auto photonsOf = [noiseLevel](double c) {
        // At or below noiseLevel the result is c - c^0.6, so a count of 1 gives 0 and 10 gives
        // about 6.02.
        if (c > noiseLevel)
            return c - noiseLevel;
        return c == 0.0 ? 0.0 : c - std::pow(c, 0.6);
    };
    constexpr int tableSize = 256;
    double photons[tableSize];
    for (int c = 0; c < tableSize; ++c)
        photons[c] = photonsOf(double(c));

    const qsizetype n = sampleBins.size();
    const unsigned short* bins = sampleBins.constData();
    const bool anyDefects = !defects.beadDefects.isEmpty() || !defects.phaseDefects.isEmpty();
    qsizetype usable = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (anyDefects && isDefectBin(sampleBins, int(i), defects))
            continue;
        ++usable;
        const unsigned short count = bins[i];
        const double c = count;
        if (c > m_eventThreshold) {
            detectedEvents += 1.0;
            detectedEventPhotons += c - noiseLevel;
            eventPositions.append(int(i));
        }
        eventPhotons += count < tableSize ? photons[count] : photonsOf(c);
    }
    m_eventCount = int(detectedEvents);
    // A single usable bin leaves the totals unscaled.
    if (usable > 1 && m_analysisParams->NormalizeWellScanTimeInSeconds > 0
        && m_analysisParams->AnalysisBinTime > 0) {
        const double factor = normalisation(usable, m_analysisParams->AnalysisBinTime);
        detectedEvents *= factor;
        detectedEventPhotons *= factor;
        eventPhotons *= factor;
    }
    if (eventPhotons <= 0.0 || usable == 0) {
        if (NimbroLog::enabled())
            AlgLogger::write(AlgLogger::Warning,
                QStringLiteral("RovurIri detect deep: cnt=") + NimbroLog::num(qint64(usable))
                    + QStringLiteral(" deP=") + NimbroLog::num(detectedEvents) + QStringLiteral(" de_ph=")
                    + NimbroLog::num(detectedEventPhotons) + QStringLiteral(" epP=")
                    + NimbroLog::num(eventPhotons));
        else
            printf("Warning: Something is not right in DetectDEpEPp to get negative epP=%f, or bin_cnt=%f\n",
                eventPhotons, double(usable));
    }
    return 0;
}

int DetectDeeps::DetectEventIntervals(
    const QList<unsigned short>& sampleBins, double noiseLevel, QList<int>& positions, QList<int>& intervals)
{
    m_eventThreshold = noiseLevel + m_analysisParams->NumOfSigma * std::sqrt(noiseLevel);
    // Marks where this call's events begin, so that no interval reaches back to positions already
    // in the list.
    const qsizetype first = positions.size();
    // Event bins are rare and scattered: collect them block by block without a branch per bin.
    const qsizetype n = sampleBins.size();
    const unsigned short* bins = sampleBins.constData();
    // A count exceeds the threshold exactly when it exceeds the threshold's whole part.
    const double t = m_eventThreshold;
    // The clamps keep the int conversion defined: a NaN threshold (from a negative noiseLevel) or
    // one of at least 65535 lets no count pass, a negative one lets all pass. For 7.3 the limit is
    // 7 and 8 is the first count to pass.
    const int limit = std::isnan(t) ? 65535 : t < 0.0 ? -1 : t >= 65535.0 ? 65535 : int(std::floor(t));
    constexpr qsizetype block = 1024;
    int found[block];
    for (qsizetype start = 0; start < n; start += block) {
        const qsizetype end = std::min(start + block, n);
        qsizetype count = 0;
        for (qsizetype i = start; i < end; ++i) {
            // Written for every bin, but count advances only on a hit, so the next bin overwrites
            // a miss. count never exceeds i - start, which keeps the index inside found.
            found[count] = int(i);
            count += int(bins[i]) > limit ? 1 : 0;
        }
        const qsizetype at = positions.size();
        positions.resize(at + count);
        std::copy(found, found + count, positions.data() + at);
    }
    // The first event has no predecessor and gets 0, so positions 3, 10, 12 give intervals 0, 7,
    // 2. Without events a lone 0 is still appended.
    intervals.append(0);
    for (qsizetype k = first + 1; k < positions.size(); ++k)
        intervals.append(positions[k] - positions[k - 1]);
    return 0;
}

int DetectDeeps::LFilter(
    const QList<int>& series, int halfWidth, double gainCoef, double noiseVariance, QList<double>& out)
{
    const qsizetype n = series.size();
    if (n == 0)
        return 0;
    // A negative halfWidth acts as 0; each window is then a single value and the output equals the
    // input.
    const qsizetype w = std::max(halfWidth, 0);
    const qsizetype window = 2 * w + 1;
    QList<double> padded;
    padded.reserve(n + 2 * w);
    // Repeating the end values gives the edges a full window, and padded[i .. i + 2w] is centred
    // on series[i].
    padded.insert(0, w, double(series.first()));
    for (int v : series)
        padded.append(double(v));
    padded.insert(padded.size(), w, double(series.last()));

    out.reserve(out.size() + n);
    const double* p = padded.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const double* values = p + i;
        double sum = 0.0;
        for (qsizetype j = 0; j < window; ++j)
            sum += values[j];
        const double m = sum / double(window);
        double squares = 0.0;
        for (qsizetype j = 0; j < window; ++j) {
            const double d = values[j] - m;
            squares += d * d;
        }
        const double v = squares / double(window);
        // A flat window has v = 0 and gain 0; the 1e-7 avoids 0/0 when noiseVariance is 0 as well.
        const double gain = gainCoef >= 0.0 ? gainCoef : v / (v + noiseVariance + 1e-7);
        // Gain 0 yields the window mean, gain 1 the value itself. For series 2, 2, 8 with
        // halfWidth 1 and noiseVariance 8, the middle window has mean 4, v 8 and gain 0.5, so 2
        // becomes 3.
        out.append((double(series[i]) - m) * gain + m);
    }
    return 0;
}

bool isDefectBin(const QList<unsigned short>& sampleBins, int index, const DetectedDefects& defects)
{
    if (index < 0 || index >= sampleBins.size())
        return false;
    // A mask counts only while its defect list has entries, and a bin beyond the mask's end is no
    // defect. The multiscale mask is not consulted.
    return (!defects.beadDefects.isEmpty() && index < defects.beadMask.size() && defects.beadMask[index] == 1)
        || (!defects.phaseDefects.isEmpty() && index < defects.phaseMask.size()
            && defects.phaseMask[index] == 1);
}
