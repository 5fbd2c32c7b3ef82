#pragma once
// Synthetic well scans of photon counts, made from a fixed seed: a Poisson background, molecule
// events as bursts of photons, optionally the detector's dead-time loss, and labelled scan
// defects. Header-only, for the tests, the benchmarks and the writers of sample plates.

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <random>

namespace WellScanGen {

enum class DefectKind {
    Bead, // a bright stretch of 30-300 bins at 50-500 counts
    BrightBin, // one isolated bright bin
    PhaseDisturbance, // a stretch of regular, closely spaced event bins
    Hump, // a few milliseconds of raised background
    Saturated, // a short run of bins at the counter's maximum
};

struct Defect
{
    DefectKind kind;
    int start; // first bin
    int length; // bins
};

struct Spec
{
    int bins = 100000;
    int binTimeUs = 10;
    double background = 0.2; // mean photons per bin
    double eventsPerSecond = 100.0; // molecule events arrive as a Poisson process
    int burstPhotonsMin = 10;
    int burstPhotonsMax = 100;
    int burstBinsMin = 5;
    int burstBinsMax = 20;
    int deadTimeNs = 0; // above 0: counts pass through the non-paralysable dead-time loss
    int beads = 0;
    int brightBins = 0;
    int phaseDisturbances = 0;
    int humps = 0;
    int saturatedRuns = 0;
    bool dark = false; // every bin 0
    quint64 seed = 20261216;
};

struct Scan
{
    QList<quint16> bins; // what the detector reports
    QList<quint16> trueBins; // the photons that arrived, before the dead-time loss
    QList<Defect> defects; // sorted by start
    QList<int> eventStarts; // first bin of each molecule burst, ascending
};

// True when index lies within margin bins of a labelled defect.
inline bool nearDefect(const Scan& scan, int index, int margin = 0)
{
    for (const Defect& d : scan.defects) {
        if (index >= d.start - margin && index < d.start + d.length + margin)
            return true;
    }
    return false;
}

inline Scan generate(const Spec& spec)
{
    Scan scan;
    const int n = std::max(spec.bins, 0);
    if (spec.dark || n == 0) {
        scan.bins.fill(0, n);
        scan.trueBins = scan.bins;
        return scan;
    }
    std::mt19937_64 rng(spec.seed);
    std::vector<double> counts(size_t(n), 0.0);

    std::poisson_distribution<int> background(spec.background > 0.0 ? spec.background : 1e-12);
    for (int i = 0; i < n; ++i)
        counts[size_t(i)] = spec.background > 0.0 ? background(rng) : 0;

    // Molecule bursts: photons spread over the burst with a triangular profile.
    const double seconds = double(n) * spec.binTimeUs / 1e6;
    if (spec.eventsPerSecond > 0.0) {
        std::poisson_distribution<int> eventCount(spec.eventsPerSecond * seconds);
        const int events = eventCount(rng);
        std::uniform_int_distribution<int> where(0, n - 1);
        std::uniform_int_distribution<int> photons(spec.burstPhotonsMin, spec.burstPhotonsMax);
        std::uniform_int_distribution<int> length(spec.burstBinsMin, spec.burstBinsMax);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int e = 0; e < events; ++e) {
            const int start = where(rng);
            const int len = length(rng);
            const int p = photons(rng);
            for (int k = 0; k < p; ++k) {
                const int at = start + int(double(len) * 0.5 * (unit(rng) + unit(rng)));
                if (at < n)
                    counts[size_t(at)] += 1.0;
            }
            scan.eventStarts.append(start);
        }
        std::sort(scan.eventStarts.begin(), scan.eventStarts.end());
    }

    // Defects at places that do not overlap, with a gap of 200 bins between them.
    const auto place = [&](DefectKind kind, int length) -> int {
        std::uniform_int_distribution<int> where(0, std::max(n - length - 1, 0));
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int start = where(rng);
            bool free = true;
            for (const Defect& d : scan.defects) {
                if (start < d.start + d.length + 200 && d.start < start + length + 200) {
                    free = false;
                    break;
                }
            }
            if (free) {
                scan.defects.append({ kind, start, length });
                return start;
            }
        }
        return -1;
    };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int b = 0; b < spec.beads; ++b) {
        const int len = 30 + int(unit(rng) * 271);
        const int start = place(DefectKind::Bead, len);
        if (start < 0)
            continue;
        std::poisson_distribution<int> level(50.0 + unit(rng) * 450.0);
        for (int i = start; i < start + len; ++i)
            counts[size_t(i)] += level(rng);
    }
    for (int b = 0; b < spec.brightBins; ++b) {
        const int start = place(DefectKind::BrightBin, 1);
        if (start >= 0)
            counts[size_t(start)] += 300.0 + unit(rng) * 700.0;
    }
    for (int b = 0; b < spec.phaseDisturbances; ++b) {
        const int len = 400 + int(unit(rng) * 600);
        const int start = place(DefectKind::PhaseDisturbance, len);
        if (start < 0)
            continue;
        const int spacing = 2 + int(unit(rng) * 2);
        for (int i = start; i < start + len; i += spacing)
            counts[size_t(i)] += 15.0 + unit(rng) * 10.0;
    }
    for (int b = 0; b < spec.humps; ++b) {
        const int msBins = std::max(1000 / std::max(spec.binTimeUs, 1), 1);
        const int len = msBins * (2 + int(unit(rng) * 4));
        const int start = place(DefectKind::Hump, len);
        if (start < 0)
            continue;
        std::poisson_distribution<int> extra(1.5 + unit(rng) * 1.5);
        for (int i = start; i < start + len; ++i)
            counts[size_t(i)] += extra(rng);
    }
    for (int b = 0; b < spec.saturatedRuns; ++b) {
        const int len = 1 + int(unit(rng) * 3);
        const int start = place(DefectKind::Saturated, len);
        if (start >= 0) {
            for (int i = start; i < start + len; ++i)
                counts[size_t(i)] = 65535.0;
        }
    }
    std::sort(scan.defects.begin(), scan.defects.end(),
        [](const Defect& a, const Defect& b) { return a.start < b.start; });

    scan.trueBins.resize(n);
    scan.bins.resize(n);
    const double deadFraction = spec.deadTimeNs > 0 ? spec.deadTimeNs / (spec.binTimeUs * 1000.0) : 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = std::min(counts[size_t(i)], 65535.0);
        scan.trueBins[i] = quint16(t);
        // Non-paralysable loss: a counter that is dead for a fraction d of the bin after each
        // photon reports t / (1 + t d) of t arrivals.
        const double seen
            = deadFraction > 0.0 && t < 65535.0 ? std::floor(t / (1.0 + t * deadFraction) + 0.5) : t;
        scan.bins[i] = quint16(seen);
    }
    return scan;
}

// The bins of a generated well scan of a rate, a length and a seed, as the tests and benchmarks
// build their wells; the other properties are set by name and default to those of Spec:
//     GeneratedWell(2000.0, 30000, 7).background(0.5).deadTime(20).beads(3).bins()
class GeneratedWell
{
public:
    GeneratedWell(double eventsPerSecond, int bins, quint64 seed = Spec().seed)
    {
        m_spec.eventsPerSecond = eventsPerSecond;
        m_spec.bins = bins;
        m_spec.seed = seed;
    }

    GeneratedWell& binTime(int microseconds)
    {
        m_spec.binTimeUs = microseconds;
        return *this;
    }
    GeneratedWell& background(double photonsPerBin)
    {
        m_spec.background = photonsPerBin;
        return *this;
    }
    GeneratedWell& deadTime(int nanoseconds)
    {
        m_spec.deadTimeNs = nanoseconds;
        return *this;
    }
    GeneratedWell& beads(int count)
    {
        m_spec.beads = count;
        return *this;
    }
    GeneratedWell& brightBins(int count)
    {
        m_spec.brightBins = count;
        return *this;
    }
    GeneratedWell& humps(int count)
    {
        m_spec.humps = count;
        return *this;
    }

    QList<unsigned short> bins() const { return generate(m_spec).bins; }

private:
    Spec m_spec;
};

} // namespace WellScanGen
