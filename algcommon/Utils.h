#pragma once
// Numeric helpers shared by the curve models, the quantitation engine and the signal processing.

#include <QList>

#include <cstddef>
#include <vector>

class PBCFile;
class QByteArray;

struct DescriptiveStats
{
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double sd = 0.0; // sample standard deviation, divisor n - 1
    double median = 0.0;
    double mad = 0.0; // median absolute deviation from the median, unscaled
    double lowerDecile = 0.0; // sorted[n / 10]
    double lowerTercile = 0.0; // sorted[n / 3]
    double lowerQuartile = 0.0; // sorted[n / 4]
    double upperQuartile = 0.0; // sorted[3n / 4]
};

// Fills out from the first n values (which are left unchanged).
void calcDescriptiveStats(const double* values, int n, DescriptiveStats& out);
void calcDescriptiveStats(const double* values, int n, DescriptiveStats* out);

// Indices 0 .. n-1 ordered by the values they point at; equal values keep their order.
std::vector<size_t> argsortAscending(const std::vector<double>& values);
std::vector<size_t> argsortDescending(const std::vector<double>& values);

class Utils
{
public:
    Utils() = default;
    virtual ~Utils();

    // Least-squares line y = intercept + slope * x over the first x.size() pairs; returns 0.
    int linearFit(const QList<double>& x, const QList<double>& y, double& intercept, double& slope);
    // n evenly spaced values from a to b into out[0 .. n-1]; out must already hold n elements.
    void linspace(double a, double b, int n, QList<double>& out);
    // 10 raised to n evenly spaced exponents from a to b, into out as for linspace.
    void logspace(double a, double b, int n, QList<double>& out);

    // The methods below serve library Nimbro, which defines them (UtilsNimbro.cpp,
    // UtilsPhotonCount.cpp); library Corvant neither defines nor calls them.

    // Arithmetic mean; 0.0 for an empty list.
    double mean(const QList<double>& values);
    // factor above 1: appends the sum of each whole group of factor bins to out (a sum above
    // 65535 is stored as 65535), dropping the bins after the last whole group; otherwise out
    // becomes a copy of in. Returns 0.
    int rebin(const QList<unsigned short>& in, int factor, QList<unsigned short>& out);
    // With at least two gaps: mean = their mean, counts[j - 1] = number of gaps equal to j for
    // j = 1 .. limit; returns 0. Fewer gaps: -1, nothing written.
    int eventGapStatistics(const QList<int>& gaps, int limit, QList<int>& counts, double& mean);
    // high * 256 + low.
    int bigEndianWord(unsigned char high, unsigned char low);
    // Decodes the counts of a photon-count file's bytes into file's samples; false, with a
    // message on the standard output and nothing decoded, when the start marker is missing.
    bool parsePhotonCountBytes(const QByteArray& bytes, PBCFile& file);
};
