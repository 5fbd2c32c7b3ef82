#include "ExperimentDropRule.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "SecurityPolicy.h"

namespace ExperimentDropRule {

bool receivesDrops(Target target)
{
    return target != Target::SampleGroup;
}

Outcome decide(const CTest& test, const Drop& drop, const QString& groupName)
{
    if (groupName.isEmpty() || !receivesDrops(drop.target))
        return Outcome::Refused;
    const QSharedPointer<SecurityPolicy> policy = test.securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::EditLayout))
        return Outcome::Refused;
    const CExperimentData* experiment = test.experiments()->byId(drop.experimentId);
    if (!experiment)
        return Outcome::Refused;

    if (drop.target == Target::Experiment) {
        // Any place among the curves: a new curve always goes last.
        return test.unusedStandardGroups(drop.experimentId).contains(groupName) ? Outcome::NewCurve
                                                                                : Outcome::Refused;
    }

    if (drop.curveIndex < 0 || drop.curveIndex >= experiment->curveCount())
        return Outcome::Refused;
    const QStringList groups = experiment->sampleGroups(drop.curveIndex);
    // A group joins at the end; a place between the groups would promise an order the curve does not keep.
    if (drop.row != -1 && drop.row != groups.size())
        return Outcome::Refused;
    if (groups.contains(groupName))
        return Outcome::Refused;
    // Only a group with wells on a plate of this test can be read off a curve: an external standard or
    // a name from another program has none.
    return test.plates()->plateIdOfGroup(groupName) >= 0 ? Outcome::SampleGroup : Outcome::Refused;
}

QUndoCommand* command(const CTest& test, const Drop& drop, const QString& groupName)
{
    switch (decide(test, drop, groupName)) {
    case Outcome::NewCurve:
        return Commands::addStandardCurve(
            drop.experimentId, test.experiments(), groupName, test.analytes()->defaultFitMap(), true);
    case Outcome::SampleGroup:
        return Commands::addSampleGroup(drop.experimentId, test.experiments(), drop.curveIndex, groupName,
            CGroupData::colorForType(test.plates()->groupType(groupName)));
    case Outcome::Refused:
        break;
    }
    return nullptr;
}

} // namespace ExperimentDropRule
