/*
 * Builds the undo commands for edits of plates, experiments and analytes. Several factories first
 * compare the request with the present data and return null when it is empty or would change
 * nothing, so callers must expect a null result. Well edits are tried out on a copy of the plate,
 * colours are looked up in the experiment, and names and descriptions are compared with the old
 * text the caller hands in. Other factories build their command without a check and pass ids and
 * indexes on as they are.
 */
#include "Commands.h"

#include "AddExperimentCommand.h"
#include "BulkUpdatePlateCommand.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "ChangeAnalytePrecisionCommand.h"
#include "ChangeSampleGroupColorCommand.h"
#include "MultiPlateSelectOutliersCommand.h"
#include "QAddDataCommand.h"
#include "QAddSampleGroupCommand.h"
#include "QAddStandardCurveCommand.h"
#include "QAutoFitCurveCommand.h"
#include "QChangeCurveColorCommand.h"
#include "QChangeDescriptionCommand.h"
#include "QCompositeCommand.h"
#include "QGroupWellsCommand.h"
#include "QOptimizeCurveFitCommand.h"
#include "QOptimizeOutliersCommand.h"
#include "QPasteWellDataCommand.h"
#include "QRemoveExperimentCommand.h"
#include "QRemovePlateCommand.h"
#include "QRemoveSampleGroupCommand.h"
#include "QRemoveStandardCurveCommand.h"
#include "QRenameDataCommand.h"
#include "QRenameGroupCommand.h"
#include "QRenameQuadrantCommand.h"
#include "QRenumberWellsCommand.h"
#include "QReplaceStandardCurveCommand.h"
#include "QResetWellsCommand.h"
#include "QSelectOutliersCommand.h"
#include "QSetDilutionFactorCommand.h"
#include "QSetExpectedConcentrationCommand.h"
#include "QSetOutlierReasonCommand.h"
#include "QSetSampleIdCommand.h"
#include "QSetUnitsCommand.h"
#include "RenameAnalyteCommand.h"

namespace Commands {

namespace {

    // The colour a curve (or, with a group name, a sample group on it) has now; invalid when unknown.
    QColor currentColour(
        CExperiments* experiments, int experimentId, int curveIndex, const QString* groupName)
    {
        const CExperimentData* experiment = experiments ? experiments->byId(experimentId) : nullptr;
        // An invalid colour differs from any valid one, so for an unknown curve the colour
        // factories still build a command when a valid colour is requested.
        if (!experiment || curveIndex < 0 || curveIndex >= experiment->curveCount())
            return QColor();
        return groupName ? experiment->sampleGroupColor(curveIndex, *groupName)
                         : experiment->curveColor(curveIndex);
    }

    // True when edit, applied to a copy of the plate at the well (and, when asked, at its replicates,
    // as the plate manager spreads such edits), changes what read gives for one of the analytes.
    template <typename Edit, typename Read>
    bool wellEditChanges(CPlates* plates, int plateId, const CWellLocation& well, bool withReplicates,
        const QList<int>& analyteIds, Edit edit, Read read)
    {
        // A missing manager or plate counts as no change, so the factories that rely on this
        // return null for it.
        const CPlateData* plate = plates ? plates->byId(plateId) : nullptr;
        if (!plate)
            return false;
        const QList<CWellLocation> targets
            = withReplicates ? plates->withReplicateWells(plateId, { well }) : QList<CWellLocation> { well };
        // The edit goes to this copy, which leaves the live plate and its fits untouched.
        CPlateData edited = *plate;
        for (const CWellLocation& target : targets) {
            edit(edited, target);
            // The value before comes from the live plate and the one after from the copy. If two
            // replicates hold 10 and 20 and the edit sets 10, the first shows no difference but
            // the second goes from 20 to 10, so the result is true.
            const CWellData before = plate->well(target);
            const CWellData after = edited.well(target);
            for (int id : analyteIds) {
                // Needs only operator== from the value type. A NaN is not equal to itself, so a
                // value that is NaN on both sides counts as a change.
                if (!(read(before, id) == read(after, id)))
                    return true;
            }
        }
        return false;
    }

    // The analytes an edit for one analyte (or, below 0, every analyte) can reach.
    QList<int> reachedAnalytes(CPlates* plates, int analyte)
    {
        // With an empty list wellEditChanges() has nothing to compare and reports no change.
        return plates ? plates->analyteIds(analyte) : QList<int>();
    }

    // A per-analyte value set on a well and its replicates for the analytes the plate manager
    // reaches, as it sets expected concentrations and dilution factors.
    bool replicateValueChanges(CPlates* plates, int plateId, const CWellLocation& well, int analyte,
        double value, void (CPlateData::*set)(const CWellLocation&, double, int),
        double (CWellData::*get)(int) const)
    {
        // The same ids serve the edit and the comparison, so a value is written and checked for
        // the same analytes. The two member pointers must name the setter and getter of one field,
        // or the comparison would look at a value the edit never touches.
        const QList<int> ids = reachedAnalytes(plates, analyte);
        return wellEditChanges(
            plates, plateId, well, true, ids,
            [&](CPlateData& plate, const CWellLocation& target) {
                // The plate's setter gets one analyte at a time here, so an edit for several is
                // spread out by this loop.
                for (int id : ids)
                    (plate.*set)(target, value, id);
            },
            [get](const CWellData& data, int id) { return (data.*get)(id); });
    }

} // namespace

// The composite starts without children; it can be passed as the parent to the factories that take
// one.
QUndoCommand* compositeEdit(const QString& text)
{
    return new QCompositeCommand(text);
}

QUndoCommand* groupWells(int plateId, const QString& groupName, CGroupData::GroupType type,
    const QList<CWellLocation>& wells, const CReplicateData& replicates, const QSharedPointer<CTest>& test,
    QUndoCommand* parent)
{
    // An empty selection gives no command, which keeps a step without effect off the undo stack.
    if (wells.isEmpty())
        return nullptr;
    return new QGroupWellsCommand(plateId, groupName, type, wells, replicates, test, parent);
}

QUndoCommand* renameGroup(
    int plateId, const QString& oldName, const QString& newName, CPlates* plates, QUndoCommand* parent)
{
    // The comparison is case-sensitive, so going from "ctrl" to "Ctrl" is a rename.
    if (oldName == newName)
        return nullptr;
    return new QRenameGroupCommand(plateId, oldName, newName, plates, parent);
}

// Gives a command for any plate id, since the id is not looked up here.
QUndoCommand* removePlate(int plateId, CPlates* plates, QUndoCommand* parent)
{
    return new QRemovePlateCommand(plateId, plates, parent);
}

QUndoCommand* selectOutliers(int plateId, const QMap<CWellLocation, bool>& selection, CPlates* plates,
    int analyte, QUndoCommand* parent)
{
    // Only an empty map is refused. Wells whose flag already has the requested value are not
    // filtered out.
    if (selection.isEmpty())
        return nullptr;
    return new QSelectOutliersCommand(plateId, selection, plates, analyte, parent);
}

QUndoCommand* renumberReplicates(int plateId, CPlates* plates, QUndoCommand* parent)
{
    return new QRenumberWellsCommand(plateId, plates, parent);
}

QUndoCommand* clearWells(
    int plateId, const QList<CWellLocation>& wells, const QSharedPointer<CTest>& test, QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    return new QResetWellsCommand(plateId, wells, test, parent);
}

QUndoCommand* setExpectedConcentration(int plateId, double concentration, const CWellLocation& well,
    CPlates* plates, int analyte, QUndoCommand* parent)
{
    // Null means that the well and its replicates already hold this concentration for the analytes
    // reached, or that the plate is unknown.
    if (!replicateValueChanges(plates, plateId, well, analyte, concentration,
            &CPlateData::setExpectedConcentration, &CWellData::expectedConcentration))
        return nullptr;
    return new QSetExpectedConcentrationCommand(plateId, concentration, well, plates, analyte, parent);
}

QUndoCommand* setDilutionFactor(
    int plateId, double factor, const CWellLocation& well, CPlates* plates, int analyte, QUndoCommand* parent)
{
    // Setting factor 2 on a triplicate that holds 2, 2 and 4 still gives a command, because the
    // third well would change.
    if (!replicateValueChanges(plates, plateId, well, analyte, factor, &CPlateData::setDilutionFactor,
            &CWellData::dilutionFactor))
        return nullptr;
    return new QSetDilutionFactorCommand(plateId, factor, well, plates, analyte, parent);
}

QUndoCommand* setSampleId(
    int plateId, const QString& sampleId, const CWellLocation& well, CPlates* plates, QUndoCommand* parent)
{
    // The comparison uses the id in the form singleLine() gives it, so a text that differs from
    // the present id only in what singleLine() alters is no change. The command itself gets the
    // text as entered.
    const QString stored = QSetSampleIdCommand::singleLine(sampleId);
    // A sample id does not depend on the analyte, but the list needs one entry for the comparison
    // loop to run at all. The reader ignores the -1.
    const bool changes = wellEditChanges(
        plates, plateId, well, true, { -1 },
        [&](CPlateData& plate, const CWellLocation& target) { plate.setSampleId(target, stored); },
        [](const CWellData& data, int) { return data.sampleId(); });
    if (!changes)
        return nullptr;
    return new QSetSampleIdCommand(plateId, sampleId, well, plates, parent);
}

QUndoCommand* setOutlierReason(int plateId, const CWellLocation& well, const QString& reason, CPlates* plates,
    int analyte, QUndoCommand* parent)
{
    // The plate record gives "every analyte" to the analytes with a response in the well.
    const bool changes = wellEditChanges(
        plates, plateId, well, false, reachedAnalytes(plates, analyte),
        [&](CPlateData& plate, const CWellLocation& target) {
            // The analyte goes to the plate as requested, even below 0, and the ids serve only to
            // compare the results. Replicates are left out, so a reason is tested on this well
            // alone.
            plate.setOutlierReason(target, reason, analyte);
        },
        [](const CWellData& data, int id) { return data.outlierReason(id); });
    if (!changes)
        return nullptr;
    return new QSetOutlierReasonCommand(plateId, well, reason, plates, analyte, parent);
}

QUndoCommand* renameQuadrant(
    int plateId, CPlates* plates, int quadrant, const QString& newName, QUndoCommand* parent)
{
    const CPlateData* plate = plates ? plates->byId(plateId) : nullptr;
    // Quadrants count from 1 to 4, and this range check must come before the array access below.
    // An empty name is refused too.
    if (!plate || quadrant < 1 || quadrant > 4 || newName.isEmpty())
        return nullptr;
    const QString names[]
        = { plate->quad1Name(), plate->quad2Name(), plate->quad3Name(), plate->quad4Name() };
    // Quadrant 3 is compared with names[2], which holds quad3Name().
    if (names[quadrant - 1] == newName)
        return nullptr;
    return new QRenameQuadrantCommand(plateId, plates, quadrant, newName, parent);
}

QUndoCommand* pasteWells(
    int plateId, const QMap<CWellLocation, CWellData>& wells, CPlates* plates, QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    return new QPasteWellDataCommand(plateId, wells, plates, parent);
}

QUndoCommand* pasteValues(
    int plateId, const PlateValueMaps& values, const QSharedPointer<CTest>& test, QUndoCommand* parent)
{
    // Empty maps are not filtered out, so this returns a command even when there is nothing to
    // paste.
    return new BulkUpdatePlateCommand(plateId, values, test, parent);
}

QUndoCommand* selectOutliersOnPlates(
    const QMap<int, QList<ExcludedWell>>& wells, CPlates* plates, bool select, QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    auto* command = new MultiPlateSelectOutliersCommand(wells, plates, parent);
    // The flag is not a constructor argument, so it is set before the command is handed out;
    // pushing it on a QUndoStack runs redo() at once.
    command->setSelect(select);
    return command;
}

QUndoCommand* removeExperiment(int experimentId, CExperiments* experiments, QUndoCommand* parent)
{
    return new QRemoveExperimentCommand(experimentId, experiments, parent);
}

QUndoCommand* addStandardCurve(int experimentId, CExperiments* experiments, const QString& standardName,
    const CCurveFitMap& fit, bool standardAsSampleGroup, QUndoCommand* parent)
{
    // An empty standard name is refused in both overloads. This one passes on the fit given by the
    // caller, the other builds the command without one.
    if (standardName.isEmpty())
        return nullptr;
    return new QAddStandardCurveCommand(
        experimentId, experiments, standardName, fit, standardAsSampleGroup, parent);
}

QUndoCommand* addStandardCurve(int experimentId, CExperiments* experiments, const QString& standardName,
    bool standardAsSampleGroup, QUndoCommand* parent)
{
    if (standardName.isEmpty())
        return nullptr;
    return new QAddStandardCurveCommand(
        experimentId, experiments, standardName, standardAsSampleGroup, parent);
}

QUndoCommand* replaceStandardCurve(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& standardName, const CCurveFitMap& fit, const QColor& color, bool standardAsSampleGroup,
    QUndoCommand* parent)
{
    // No comparison is made, because the same standard name can still come with another fit,
    // colour or sample group setting.
    return new QReplaceStandardCurveCommand(
        experimentId, experiments, curveIndex, standardName, fit, color, standardAsSampleGroup, parent);
}

QUndoCommand* removeStandardCurve(
    int experimentId, CExperiments* experiments, int curveIndex, QUndoCommand* parent)
{
    // The curve index is not checked here, nor in the two sample group factories below.
    return new QRemoveStandardCurveCommand(experimentId, experiments, curveIndex, parent);
}

QUndoCommand* addSampleGroup(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent)
{
    return new QAddSampleGroupCommand(experimentId, experiments, curveIndex, groupName, color, parent);
}

QUndoCommand* removeSampleGroup(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, QUndoCommand* parent)
{
    return new QRemoveSampleGroupCommand(experimentId, experiments, curveIndex, groupName, parent);
}

QUndoCommand* changeCurveColor(
    int experimentId, CExperiments* experiments, int curveIndex, const QColor& color, QUndoCommand* parent)
{
    // The null group name selects the colour of the curve itself.
    if (currentColour(experiments, experimentId, curveIndex, nullptr) == color)
        return nullptr;
    return new QChangeCurveColorCommand(experimentId, experiments, curveIndex, color, parent);
}

QUndoCommand* changeSampleGroupColor(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent)
{
    // Passing the group's address makes the lookup return the colour of that group on the curve,
    // so a group can be given the curve's own colour without being taken for unchanged.
    if (currentColour(experiments, experimentId, curveIndex, &groupName) == color)
        return nullptr;
    return new ChangeSampleGroupColorCommand(experimentId, experiments, curveIndex, groupName, color, parent);
}

QUndoCommand* autoFitCurve(int experimentId, const QSharedPointer<CTest>& test, const QString& standardName,
    const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
{
    // This and the next two factories take the whole test instead of one manager, and they return
    // a command whatever the arguments are.
    return new QAutoFitCurveCommand(experimentId, test, standardName, fit, analyte, parent);
}

QUndoCommand* optimizeCurveFit(int experimentId, const QSharedPointer<CTest>& test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
{
    return new QOptimizeCurveFitCommand(experimentId, test, standardName, fit, analyte, parent);
}

QUndoCommand* optimizeOutliers(int experimentId, const QSharedPointer<CTest>& test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
{
    return new QOptimizeOutliersCommand(experimentId, test, standardName, fit, analyte, parent);
}

QUndoCommand* addItem(CPlates* plates, const QString& itemKind, QUndoCommand* parent)
{
    return new QAddDataCommand(plates, itemKind, parent);
}

QUndoCommand* addExperiment(CExperiments* experiments, int type, QUndoCommand* parent)
{
    return new AddExperimentCommand(experiments, type, parent);
}

QUndoCommand* renameItem(
    int id, const QString& oldName, const QString& newName, CTestDataManager* manager, QUndoCommand* parent)
{
    // The old name is taken from the caller and not looked up in the manager, so it must be the
    // current one for this test to hold.
    if (oldName == newName)
        return nullptr;
    return new QRenameDataCommand(id, oldName, newName, manager, parent);
}

QUndoCommand* changeDescription(int id, const QString& oldDescription, const QString& newDescription,
    CTestDataManager* manager, QUndoCommand* parent)
{
    // As with names, the old description must be the current one. Clearing a text counts as a
    // change, since an empty description is not refused.
    if (oldDescription == newDescription)
        return nullptr;
    return new QChangeDescriptionCommand(id, oldDescription, newDescription, manager, parent);
}

QUndoCommand* setUnits(int analyteId, CAnalytes* analytes, const QString& units, QUndoCommand* parent)
{
    const CAnalyteData* analyte = analytes ? analytes->byId(analyteId) : nullptr;
    // Only a known analyte that already has these units gives null; for an unknown one the command
    // is still built.
    if (analyte && analyte->units() == units)
        return nullptr;
    return new QSetUnitsCommand(analyteId, analytes, units, parent);
}

QUndoCommand* setAnalytePrecision(int analyteId, int precision, CAnalytes* analytes, QUndoCommand* parent)
{
    const CAnalyteData* analyte = analytes ? analytes->byId(analyteId) : nullptr;
    // Unlike setUnits(), an unknown analyte gives null here. A precision of 0 is accepted and
    // negative ones are refused.
    if (!analyte || precision < 0 || analyte->precision() == precision)
        return nullptr;
    return new ChangeAnalytePrecisionCommand(analyteId, precision, analytes, parent);
}

QUndoCommand* renameAnalyte(
    const QString& oldName, const QString& newName, int analyteId, CAnalytes* analytes)
{
    if (oldName == newName)
        return nullptr;
    // There is no parent parameter, so this factory cannot make the rename a child of a composite
    // edit.
    return new RenameAnalyteCommand(oldName, newName, analyteId, analytes);
}

} // namespace Commands
