#pragma once

// The one header views include to edit a test. Each function builds the undoable command for one
// edit and returns it for CTest::executeCommand, the one gate of every edit (or as the child of a
// composite edit when a parent is given). A null result means the edit would change nothing and
// must not be pushed; executeCommand refuses null. Each manager is taken by its own type.

#include "CCurveFit.h"
#include "CGroupData.h"
#include "CReplicateData.h"
#include "CWellData.h"
#include "CWellLocation.h"
#include "ExcludedWell.h"
#include "PlateValueMaps.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class CAnalytes;
class CExperiments;
class CPlates;
class CTest;
class CTestDataManager;
class QUndoCommand;

namespace Commands {

// A container for several edits that form one undo step, each child with its own audit entry
// (the analysis page flags the wells of several curves so, under the text "Modify Outliers").
QUndoCommand* compositeEdit(const QString& text);

// Plates and wells.
QUndoCommand* groupWells(int plateId, const QString& groupName, CGroupData::GroupType type,
    const QList<CWellLocation>& wells, const CReplicateData& replicates, const QSharedPointer<CTest>& test,
    QUndoCommand* parent = nullptr);
QUndoCommand* renameGroup(int plateId, const QString& oldName, const QString& newName, CPlates* plates,
    QUndoCommand* parent = nullptr);
QUndoCommand* removePlate(int plateId, CPlates* plates, QUndoCommand* parent = nullptr);
QUndoCommand* selectOutliers(int plateId, const QMap<CWellLocation, bool>& selection, CPlates* plates,
    int analyte, QUndoCommand* parent = nullptr);
QUndoCommand* renumberReplicates(int plateId, CPlates* plates, QUndoCommand* parent = nullptr);
QUndoCommand* clearWells(int plateId, const QList<CWellLocation>& wells, const QSharedPointer<CTest>& test,
    QUndoCommand* parent = nullptr);
QUndoCommand* setExpectedConcentration(int plateId, double concentration, const CWellLocation& well,
    CPlates* plates, int analyte, QUndoCommand* parent = nullptr);
QUndoCommand* setDilutionFactor(int plateId, double factor, const CWellLocation& well, CPlates* plates,
    int analyte, QUndoCommand* parent = nullptr);
QUndoCommand* setSampleId(int plateId, const QString& sampleId, const CWellLocation& well, CPlates* plates,
    QUndoCommand* parent = nullptr);
QUndoCommand* setOutlierReason(int plateId, const CWellLocation& well, const QString& reason, CPlates* plates,
    int analyte, QUndoCommand* parent = nullptr);
QUndoCommand* renameQuadrant(
    int plateId, CPlates* plates, int quadrant, const QString& newName, QUndoCommand* parent = nullptr);
QUndoCommand* pasteWells(int plateId, const QMap<CWellLocation, CWellData>& wells, CPlates* plates,
    QUndoCommand* parent = nullptr);
QUndoCommand* pasteValues(int plateId, const PlateValueMaps& values, const QSharedPointer<CTest>& test,
    QUndoCommand* parent = nullptr);
QUndoCommand* selectOutliersOnPlates(const QMap<int, QList<ExcludedWell>>& wells, CPlates* plates,
    bool select, QUndoCommand* parent = nullptr);

// Experiments and their curves.
QUndoCommand* removeExperiment(int experimentId, CExperiments* experiments, QUndoCommand* parent = nullptr);
QUndoCommand* addStandardCurve(int experimentId, CExperiments* experiments, const QString& standardName,
    const CCurveFitMap& fit, bool standardAsSampleGroup, QUndoCommand* parent = nullptr);
// The experiment offers the fit map for the standard.
QUndoCommand* addStandardCurve(int experimentId, CExperiments* experiments, const QString& standardName,
    bool standardAsSampleGroup, QUndoCommand* parent = nullptr);
QUndoCommand* replaceStandardCurve(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& standardName, const CCurveFitMap& fit, const QColor& color, bool standardAsSampleGroup,
    QUndoCommand* parent = nullptr);
QUndoCommand* removeStandardCurve(
    int experimentId, CExperiments* experiments, int curveIndex, QUndoCommand* parent = nullptr);
QUndoCommand* addSampleGroup(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent = nullptr);
QUndoCommand* removeSampleGroup(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, QUndoCommand* parent = nullptr);
QUndoCommand* changeCurveColor(int experimentId, CExperiments* experiments, int curveIndex,
    const QColor& color, QUndoCommand* parent = nullptr);
QUndoCommand* changeSampleGroupColor(int experimentId, CExperiments* experiments, int curveIndex,
    const QString& groupName, const QColor& color, QUndoCommand* parent = nullptr);

// Curve optimisation by the engine, for one analyte or (below 0) every analyte.
QUndoCommand* autoFitCurve(int experimentId, const QSharedPointer<CTest>& test, const QString& standardName,
    const CCurveFitMap& fit, int analyte = -1, QUndoCommand* parent = nullptr);
QUndoCommand* optimizeCurveFit(int experimentId, const QSharedPointer<CTest>& test,
    const QString& standardName, const CCurveFitMap& fit, int analyte = -1, QUndoCommand* parent = nullptr);
QUndoCommand* optimizeOutliers(int experimentId, const QSharedPointer<CTest>& test,
    const QString& standardName, const CCurveFitMap& fit, int analyte = -1, QUndoCommand* parent = nullptr);

// Plates (whose undo puts the whole plate list back), items of any manager, and analytes.
QUndoCommand* addItem(CPlates* plates, const QString& itemKind, QUndoCommand* parent = nullptr);
QUndoCommand* addExperiment(CExperiments* experiments, int type, QUndoCommand* parent = nullptr);
QUndoCommand* renameItem(int id, const QString& oldName, const QString& newName, CTestDataManager* manager,
    QUndoCommand* parent = nullptr);
QUndoCommand* changeDescription(int id, const QString& oldDescription, const QString& newDescription,
    CTestDataManager* manager, QUndoCommand* parent = nullptr);
QUndoCommand* setUnits(
    int analyteId, CAnalytes* analytes, const QString& units, QUndoCommand* parent = nullptr);
QUndoCommand* setAnalytePrecision(
    int analyteId, int precision, CAnalytes* analytes, QUndoCommand* parent = nullptr);
QUndoCommand* renameAnalyte(
    const QString& oldName, const QString& newName, int analyteId, CAnalytes* analytes);

} // namespace Commands
