/*
 * Gives curve models their common link to the test. Curve and sample-group signals of the
 * experiments become refreshes by experiment id, and small checks tell whether a curve index is
 * valid and the layout may be edited. The fit of one analyte is changed by building a replacement
 * command from the curve's current state.
 */
#include "StandardCurveItemModel.h"

#include "CAnalytes.h"
#include "CCurveFit.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "SecurityPolicy.h"

// The handlers are virtual, so a connection made here runs a subclass's override where there is
// one.
void StandardCurveItemModel::listenToTest()
{
    CExperiments* experiments = test()->experiments();
    connect(experiments, &CExperiments::curveInserted, this, &StandardCurveItemModel::onCurveInserted);
    connect(experiments, &CExperiments::curveChanged, this, &StandardCurveItemModel::onCurveChanged);
    connect(experiments, &CExperiments::curveRemoved, this, &StandardCurveItemModel::onCurveRemoved);
    connect(experiments, &CExperiments::sampleGroupAdded, this, &StandardCurveItemModel::onSampleGroupAdded);
    connect(
        experiments, &CExperiments::sampleGroupRemoved, this, &StandardCurveItemModel::onSampleGroupRemoved);
}

void StandardCurveItemModel::onCurveInserted(int experimentId, int, QString, CCurveFitMap)
{
    onExperimentDataChanged(experimentId);
}

void StandardCurveItemModel::onCurveRemoved(int experimentId, int)
{
    onExperimentDataChanged(experimentId);
}

void StandardCurveItemModel::onCurveChanged(int experimentId, int, QString, CCurveFitMap)
{
    onExperimentDataChanged(experimentId);
}

void StandardCurveItemModel::onSampleGroupAdded(int experimentId, int, QString)
{
    onExperimentDataChanged(experimentId);
}

void StandardCurveItemModel::onSampleGroupRemoved(int experimentId, int, QString)
{
    onExperimentDataChanged(experimentId);
}

bool StandardCurveItemModel::mayEditLayout() const
{
    // Without a security policy the answer is no.
    const QSharedPointer<SecurityPolicy> policy = test()->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

bool StandardCurveItemModel::isCurveIndex(int curveIndex) const
{
    const CExperimentData* experiment = experimentData();
    // With three curves, indexes 0 to 2 pass; without experiment data none does.
    return experiment && curveIndex >= 0 && curveIndex < experiment->curveCount();
}

bool StandardCurveItemModel::setFit(int curveIndex, int analyteId, const QString& fitText)
{
    CCurveFit::FitOption fit = CCurveFit::FourPL;
    if (!CCurveFit::fitOptionNamed(fitText, &fit) || !isCurveIndex(curveIndex)
        || !test()->analytes()->byId(analyteId))
        return false;
    const CExperimentData* experiment = experimentData();
    const ExperimentCurve curve = experiment->curves().at(curveIndex);
    // The command takes a whole fit map, so the current one is copied and only this analyte's
    // entry replaced; other analytes keep their fits.
    CCurveFitMap fitMap = curve.fitMap();
    fitMap.insert(analyteId, fit);
    // A plate id of 0 counts as found; only a negative one means the standard is on no plate.
    const bool standardOnPlate = test()->plates()->plateIdOfGroup(curve.standardName()) >= 0;
    return test()->executeCommand(Commands::replaceStandardCurve(experimentId(), test()->experiments(),
        curveIndex, curve.standardName(), fitMap, experiment->curveColor(curveIndex), standardOnPlate));
}
