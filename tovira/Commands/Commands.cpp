#include "Commands.h"

#include "AddExperimentCommand.h"
#include "BulkUpdatePlateCommand.h"
#include "CAnalytes.h"
#include "CExperiments.h"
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
        CTestDataManager* experiments, int experimentId, int curveIndex, const QString* groupName)
    {
        const auto* manager = qobject_cast<CExperiments*>(experiments);
        const CExperimentData* experiment = manager ? manager->byId(experimentId) : nullptr;
        if (!experiment || curveIndex < 0 || curveIndex >= experiment->curveCount())
            return QColor();
        return groupName ? experiment->sampleGroupColor(curveIndex, *groupName)
                         : experiment->curveColor(curveIndex);
    }

} // namespace

QUndoCommand* compositeEdit(const QString& text)
{
    return new QCompositeCommand(text);
}

QUndoCommand* groupWells(int plateId, const QString& groupName, CGroupData::GroupType type,
    const QList<CWellLocation>& wells, const CReplicateData& replicates, const QSharedPointer<CTest>& test,
    QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    return new QGroupWellsCommand(plateId, groupName, type, wells, replicates, test, parent);
}

QUndoCommand* renameGroup(int plateId, const QString& oldName, const QString& newName,
    CTestDataManager* plates, QUndoCommand* parent)
{
    if (oldName == newName)
        return nullptr;
    return new QRenameGroupCommand(plateId, oldName, newName, plates, parent);
}

QUndoCommand* removePlate(int plateId, CTestDataManager* plates, QUndoCommand* parent)
{
    return new QRemovePlateCommand(plateId, plates, parent);
}

QUndoCommand* selectOutliers(int plateId, const QMap<CWellLocation, bool>& selection,
    CTestDataManager* plates, int analyte, QUndoCommand* parent)
{
    if (selection.isEmpty())
        return nullptr;
    return new QSelectOutliersCommand(plateId, selection, plates, analyte, parent);
}

QUndoCommand* renumberReplicates(int plateId, CTestDataManager* plates, QUndoCommand* parent)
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
    CTestDataManager* plates, int analyte, QUndoCommand* parent)
{
    return new QSetExpectedConcentrationCommand(plateId, concentration, well, plates, analyte, parent);
}

QUndoCommand* setDilutionFactor(int plateId, double factor, const CWellLocation& well,
    CTestDataManager* plates, int analyte, QUndoCommand* parent)
{
    return new QSetDilutionFactorCommand(plateId, factor, well, plates, analyte, parent);
}

QUndoCommand* setSampleId(int plateId, const QString& sampleId, const CWellLocation& well,
    CTestDataManager* plates, QUndoCommand* parent)
{
    return new QSetSampleIdCommand(plateId, sampleId, well, plates, parent);
}

QUndoCommand* setOutlierReason(int plateId, const CWellLocation& well, const QString& reason,
    CTestDataManager* plates, int analyte, QUndoCommand* parent)
{
    return new QSetOutlierReasonCommand(plateId, well, reason, plates, analyte, parent);
}

QUndoCommand* renameQuadrant(
    int plateId, CTestDataManager* plates, int quadrant, const QString& newName, QUndoCommand* parent)
{
    return new QRenameQuadrantCommand(plateId, plates, quadrant, newName, parent);
}

QUndoCommand* pasteWells(
    int plateId, const QMap<CWellLocation, CWellData>& wells, CTestDataManager* plates, QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    return new QPasteWellDataCommand(plateId, wells, plates, parent);
}

QUndoCommand* pasteValues(
    int plateId, const PlateValueMaps& values, const QSharedPointer<CTest>& test, QUndoCommand* parent)
{
    return new BulkUpdatePlateCommand(plateId, values, test, parent);
}

QUndoCommand* selectOutliersOnPlates(
    const QMap<int, QList<ExcludedWell>>& wells, CPlates* plates, bool select, QUndoCommand* parent)
{
    if (wells.isEmpty())
        return nullptr;
    auto* command = new MultiPlateSelectOutliersCommand(wells, plates, parent);
    command->setSelect(select);
    return command;
}

QUndoCommand* removeExperiment(int experimentId, CTestDataManager* experiments, QUndoCommand* parent)
{
    return new QRemoveExperimentCommand(experimentId, experiments, parent);
}

QUndoCommand* addStandardCurve(int experimentId, CTestDataManager* experiments, const QString& standardName,
    const CCurveFitMap& fit, bool standardAsSampleGroup, QUndoCommand* parent)
{
    return new QAddStandardCurveCommand(
        experimentId, experiments, standardName, fit, standardAsSampleGroup, parent);
}

QUndoCommand* addStandardCurve(int experimentId, CTestDataManager* experiments, const QString& standardName,
    bool standardAsSampleGroup, QUndoCommand* parent)
{
    return new QAddStandardCurveCommand(
        experimentId, experiments, standardName, standardAsSampleGroup, parent);
}

QUndoCommand* replaceStandardCurve(int experimentId, CTestDataManager* experiments, int curveIndex,
    const QString& standardName, const CCurveFitMap& fit, const QColor& color, bool standardAsSampleGroup,
    QUndoCommand* parent)
{
    return new QReplaceStandardCurveCommand(
        experimentId, experiments, curveIndex, standardName, fit, color, standardAsSampleGroup, parent);
}

QUndoCommand* removeStandardCurve(
    int experimentId, CTestDataManager* experiments, int curveIndex, QUndoCommand* parent)
{
    return new QRemoveStandardCurveCommand(experimentId, experiments, curveIndex, parent);
}

QUndoCommand* addSampleGroup(int experimentId, CTestDataManager* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent)
{
    return new QAddSampleGroupCommand(experimentId, experiments, curveIndex, groupName, color, parent);
}

QUndoCommand* removeSampleGroup(int experimentId, CTestDataManager* experiments, int curveIndex,
    const QString& groupName, QUndoCommand* parent)
{
    return new QRemoveSampleGroupCommand(experimentId, experiments, curveIndex, groupName, parent);
}

QUndoCommand* changeCurveColor(int experimentId, CTestDataManager* experiments, int curveIndex,
    const QColor& color, QUndoCommand* parent)
{
    if (currentColour(experiments, experimentId, curveIndex, nullptr) == color)
        return nullptr;
    return new QChangeCurveColorCommand(experimentId, experiments, curveIndex, color, parent);
}

QUndoCommand* changeSampleGroupColor(int experimentId, CTestDataManager* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent)
{
    if (currentColour(experiments, experimentId, curveIndex, &groupName) == color)
        return nullptr;
    return new ChangeSampleGroupColorCommand(experimentId, experiments, curveIndex, groupName, color, parent);
}

QUndoCommand* autoFitCurve(int experimentId, const QSharedPointer<CTest>& test, const QString& standardName,
    const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
{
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

QUndoCommand* addItem(CTestDataManager* manager, const QString& itemKind, QUndoCommand* parent)
{
    return new QAddDataCommand(manager, itemKind, parent);
}

QUndoCommand* addExperiment(CTestDataManager* experiments, int type, QUndoCommand* parent)
{
    return new AddExperimentCommand(experiments, type, parent);
}

QUndoCommand* renameItem(
    int id, const QString& oldName, const QString& newName, CTestDataManager* manager, QUndoCommand* parent)
{
    if (oldName == newName)
        return nullptr;
    return new QRenameDataCommand(id, oldName, newName, manager, parent);
}

QUndoCommand* changeDescription(int id, const QString& oldDescription, const QString& newDescription,
    CTestDataManager* manager, QUndoCommand* parent)
{
    if (oldDescription == newDescription)
        return nullptr;
    return new QChangeDescriptionCommand(id, oldDescription, newDescription, manager, parent);
}

QUndoCommand* setUnits(int analyteId, CTestDataManager* analytes, const QString& units, QUndoCommand* parent)
{
    const auto* manager = qobject_cast<CAnalytes*>(analytes);
    const CAnalyteData* analyte = manager ? manager->byId(analyteId) : nullptr;
    if (analyte && analyte->units() == units)
        return nullptr;
    return new QSetUnitsCommand(analyteId, analytes, units, parent);
}

QUndoCommand* setAnalytePrecision(
    int analyteId, int precision, CTestDataManager* analytes, QUndoCommand* parent)
{
    return new ChangeAnalytePrecisionCommand(analyteId, precision, analytes, parent);
}

QUndoCommand* renameAnalyte(
    const QString& oldName, const QString& newName, int analyteId, CTestDataManager* analytes)
{
    if (oldName == newName)
        return nullptr;
    return new RenameAnalyteCommand(oldName, newName, analyteId, analytes);
}

} // namespace Commands
