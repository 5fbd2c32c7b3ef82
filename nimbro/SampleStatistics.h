#pragma once
// Descriptive statistics of samples of photon counts, shared by the processing stages.

#include "NimbroGlobal.h"

#include "Utils.h"

// mean = sum / n; sd with divisor n - 1. One value gives sd 0; none gives mean and sd 0.
NIMBRO_EXPORT void sampleMeanAndStdDev(const unsigned short* values, int n, double& mean, double& sd);
NIMBRO_EXPORT void sampleMeanAndStdDev(const int* values, int n, double& mean, double& sd);

// The record of calcDescriptiveStats from 16-bit counts; the median absolute deviation is the
// median of the deviations |x - median| each truncated to a whole count. The values are not
// changed. One value gives sd 0; none gives a record of zeros.
NIMBRO_EXPORT void sampleDescriptiveStats(const unsigned short* values, int n, DescriptiveStats& out);

class CountOrder;
// The mean of the `count` smallest values of an ordered sample, without a copy of them.
double orderedPrefixMean(const CountOrder& order, qint64 count);
// The same record over the `count` smallest values of an ordered sample, as if they were the
// sample: what sampleDescriptiveStats gives for a copy of those values, without the copy.
void orderedPrefixStats(const CountOrder& order, qint64 count, DescriptiveStats& out);
