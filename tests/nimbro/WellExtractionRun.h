#pragma once
// One call of the thread-safe per-well entry point with fresh outputs, kept whole so that runs
// can be compared bit for bit. Header-only, for the pipeline tests and the benchmark.

#include "Nimbro.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace WellRun {

struct Result
{
    int status = 99;
    QList<unsigned short> cleanedBins;
    double noiseLevel = 0.0;
    double stdNoiseLevel = 0.0;
    int analysisBinTime = -1;
    double signal = 0.0;
    QList<int> eventPositions;
    DetectedDefects defects;
    QuillonExtractedDEEPs deeps;
    RawSignalCharateristics stats;
};

// As the application calls it: every output fresh, the statistics zeroed with signalCv 1.0.
inline Result extract(const Nimbro& nimbro, const QList<unsigned short>& bins)
{
    Result r;
    r.status = nimbro.extractSignalRovurIriWellTS(bins, r.cleanedBins, r.noiseLevel, r.stdNoiseLevel,
        r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
    return r;
}

inline bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBits(const QList<double>& a, const QList<double>& b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0);
}

// Empty when a and b agree bit for bit, else the first field that differs.
inline const char* difference(const Result& a, const Result& b)
{
    if (a.status != b.status)
        return "status";
    if (a.cleanedBins != b.cleanedBins)
        return "cleanedBins";
    if (!same(a.noiseLevel, b.noiseLevel) || !same(a.stdNoiseLevel, b.stdNoiseLevel))
        return "noise";
    if (a.analysisBinTime != b.analysisBinTime)
        return "analysisBinTime";
    if (!same(a.signal, b.signal))
        return "signal";
    if (a.eventPositions != b.eventPositions)
        return "eventPositions";
    const DetectedDefects& d = a.defects;
    const DetectedDefects& e = b.defects;
    if (d.beadDefects != e.beadDefects || d.phaseDefects != e.phaseDefects || d.beadMask != e.beadMask
        || d.phaseMask != e.phaseMask || d.multiscaleDefects != e.multiscaleDefects
        || d.multiscaleMask != e.multiscaleMask || !same(d.multiscaleDefectScore, e.multiscaleDefectScore))
        return "defects";
    const QuillonExtractedDEEPs& p = a.deeps;
    const QuillonExtractedDEEPs& q = b.deeps;
    if (!same(p.detectedEvents, q.detectedEvents) || !same(p.detectedEventPhotons, q.detectedEventPhotons)
        || !same(p.eventPhotons, q.eventPhotons) || !same(p.threshold, q.threshold)
        || p.eventPositions != q.eventPositions || !sameBits(p.noiseLevels, q.noiseLevels)
        || !sameBits(p.eventValues, q.eventValues))
        return "deeps";
    const RawSignalCharateristics& s = a.stats;
    const RawSignalCharateristics& t = b.stats;
    const double sd[] = { s.noiseLevel, s.photonsPerEvent, s.noiseStdDev, s.snr, s.meanLocalSnr,
        s.highLocalSnrPercent, s.lowLocalSnrPercent, s.defectRatio, s.defectScore, s.slopeChange, s.signalCv,
        s.meanTimeBetweenEvents, s.totalPhotonsPerSecond };
    const double td[] = { t.noiseLevel, t.photonsPerEvent, t.noiseStdDev, t.snr, t.meanLocalSnr,
        t.highLocalSnrPercent, t.lowLocalSnrPercent, t.defectRatio, t.defectScore, t.slopeChange, t.signalCv,
        t.meanTimeBetweenEvents, t.totalPhotonsPerSecond };
    if (std::memcmp(sd, td, sizeof sd) || s.detectedEvents != t.detectedEvents || s.defectBins != t.defectBins
        || s.nearbyEvents != t.nearbyEvents || s.highPhotonRate != t.highPhotonRate)
        return "stats";
    return nullptr;
}

// Every well one after another, then on threadCount threads sharing the object, as the raw-data
// analysis runs a plate: the first well whose two results differ, with the field; empty when none.
inline QString firstDifferenceOnThreads(
    const Nimbro& nimbro, const QList<QList<unsigned short>>& wells, int threadCount)
{
    const size_t n = size_t(wells.size());
    std::vector<Result> sequential(n);
    for (size_t w = 0; w < n; ++w)
        sequential[w] = extract(nimbro, wells[qsizetype(w)]);
    std::vector<Result> parallel(n);
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&] {
            for (size_t w = next++; w < n; w = next++)
                parallel[w] = extract(nimbro, wells[qsizetype(w)]);
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t w = 0; w < n; ++w) {
        if (const char* field = difference(parallel[w], sequential[w]))
            return QStringLiteral("well %1 differs in %2").arg(w).arg(QLatin1String(field));
    }
    return QString();
}

} // namespace WellRun
