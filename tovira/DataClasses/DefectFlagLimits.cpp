/*
 * Reads a well's defect statistics and applies the limit rule to them.
 */
#include "DefectFlagLimits.h"

#include "CWellData.h"

#include <cmath>

bool DefectFlagLimits::isDefective(double score, double bins) const
{
    // With the default limits, score 3 and 10000.9 bins are not flagged: the bins truncate to
    // 10000.
    return score > upperScoreLimit || (std::trunc(bins) > binsLimit && score > lowerScoreLimit);
}

bool DefectFlagLimits::isDefective(const CWellData& well, int analyteId) const
{
    const QMap<QString, double> values = well.rawSignalValues(analyteId);
    return isDefective(
        values.value(QStringLiteral("Defect Score"), 0.0), values.value(QStringLiteral("Defect Bins"), 0.0));
}
