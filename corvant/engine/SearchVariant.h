#pragma once
// What the rising and falling (competitive) variants of the curve searches differ in: the fit
// they make, the curve-type tables, the temporary curve-id prefixes and the texts of their log
// lines. Internal to the library.

#include "CurveFitSupport.h"
#include "QuantitationTypes.h"

#include <QString>

namespace SearchLog {

using CurveFitSupport::num;

// Counts and indices in decimal; the responses of the residual listing with ten digits.
inline QString num(qsizetype v)
{
    return QString::number(v);
}
inline QString num(int v)
{
    return QString::number(v);
}
inline QString num10(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace SearchLog

struct SearchVariant
{
    bool competitive; // fits through fitStandardCurveCIA instead of fitStandardCurve
    const SCTypes* autoTypes; // types of the optimising fit, in the order tried
    int autoTypesNum;
    const SCTypes* bestTypes; // types of the best-model search
    int bestTypesNum;

    // Automatic fit: its name in the log and the marker after scID that forms its temporary ids.
    const char* autoName;
    const char* autoMarker;
    const char* optName; // the optimising fit's name in the log
    const char* autoStatsHead; // head of the line with the residual statistics
    bool autoBannerListsTypes; // the banner also lists the optimising fit's types

    // Outlier identification for a fixed type; all its temporary ids begin with identifyPrefix.
    const char* identifyName;
    const char* identifyPrefix;
    const char* identifyOldName; // the name some of its lines carry instead of identifyName
    const char* identifyStatsHead;
    bool identifyFirstFailShowsValues; // a failed first fit logs its four values, not the map size
    bool identifyFoundShowsId; // the "found opt" line names the accepted id

    // Best-model search, and what the optimising fit puts between an id and its log text.
    const char* bestName;
    const char* optTag;
};
