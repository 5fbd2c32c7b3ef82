#include "StandardsRefusal.h"

#include "LogisticFitting.h"

#include <algorithm>
#include <vector>

QString standardsRefusal(const QList<double>& concentrations, const QList<double>& responses,
    const QList<unsigned char>& reps, SCTypes type, FitFailure& cause)
{
    cause = FitFailureNone;
    // A curve needs two levels above the blank to say anything about a concentration.
    std::vector<double> levels;
    for (double c : concentrations)
        if (c > 0.0 && std::find(levels.cbegin(), levels.cend(), c) == levels.cend()) {
            levels.push_back(c);
            if (levels.size() == 2)
                break;
        }
    if (levels.size() < 2) {
        cause = levels.empty() ? FitFailureNoConcentration : FitFailureOneConcentration;
        return QStringLiteral("Refused standards: fewer than two distinct concentrations above zero");
    }

    // A weight of 1e10 or 1e20 lets one point decide the whole curve.
    if (LogisticFitting::hasZeroWeightingBase(responses, reps, LogisticFitting::weightingOf(type))) {
        cause = FitFailureZeroWeighting;
        return QStringLiteral("Refused standards: a weighting base of 0 for scType: ")
            + QString::number(int(type));
    }
    return QString();
}
