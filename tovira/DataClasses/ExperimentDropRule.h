#pragma once

#include <QString>

class CTest;
class QUndoCommand;

// What a plate group dragged onto an experiment's tree may become, decided in one place so that the
// experiment list and the curve editor accept the same drops.
namespace ExperimentDropRule {

// The row a group is dropped on: the experiment, one of its curves, or a sample group of a curve.
enum class Target { Experiment, Curve, SampleGroup };

enum class Outcome {
    Refused,
    // A standard that no curve of the experiment uses yet becomes a new curve of it.
    NewCurve,
    // A group that a plate of the test holds is read off the curve, after the curve's other groups.
    SampleGroup,
};

struct Drop
{
    int experimentId = -1;
    Target target = Target::Experiment;
    // The curve of a Curve target.
    int curveIndex = -1;
    // The place among the target's own rows; -1 is onto the target itself.
    int row = -1;
};

// Whether a row of this kind takes drops at all.
bool receivesDrops(Target target);

// Refused too without permission to edit the layout, and for a name the test does not know.
Outcome decide(const CTest& test, const Drop& drop, const QString& groupName);

// The command that makes the drop: a new curve with the analytes' default fits and the standard
// as its first sample group, or the group in its type's colour. Null when the drop is refused.
QUndoCommand* command(const CTest& test, const Drop& drop, const QString& groupName);

} // namespace ExperimentDropRule
