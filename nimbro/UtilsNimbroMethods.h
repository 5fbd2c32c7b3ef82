// Methods of class Utils that library Nimbro adds; included inside the class body of Utils.h,
// so only Nimbro's code and its users see them. Defined in UtilsNimbro.cpp.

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
bool parsePhotonCountBytes(const class QByteArray& bytes, class PBCFile& file);
