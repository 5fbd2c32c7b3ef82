#pragma once

#include "CCurveFit.h"
#include "CPlates.h"
#include "CWellLocation.h"
#include "CurveFittingApi.h"
#include "ExcludedWell.h"
#include "QExperimentCommand.h"
#include "StandardCurve.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>

class CAnalytes;
class CTest;

// Common ground of the commands that let the engine improve one standard curve of an experiment.
// The first redo asks the engine and builds the child commands that carry out the result; later
// redos run the same children again (the state before each redo is the same), so children never
// pile up. Undo also puts back the curve cache of the moment before the redo.
class OptimizeCurveCommand : public QExperimentCommand
{
public:
    static const QString outlierReason; // "Set by optimize outliers command"

    void redo() override;
    void undo() override;

protected:
    // The test is used here only, to reach its managers; the command keeps no hold on it.
    OptimizeCurveCommand(int experimentId, const QSharedPointer<CTest>& test, const QString& standardName,
        const CCurveFitMap& fit, int analyte, QUndoCommand* parent);

    virtual void buildChildren() = 0;

    QList<int> analyteList() const;
    CCurveFit::FitOption currentOption(int analyteId) const;
    StandardCurve currentCurve(int analyteId) const;
    // For every analyte of the command: its current curve, handed to the engine call, whose outlier
    // indexes are collected; returns the wells by plate. Nothing without a bridge.
    template <typename FindOutliers> QMap<int, QList<ExcludedWell>> findOutliers(FindOutliers find);
    // Adds the wells of the curve's outlier points to the plate's list and to the selected wells;
    // nothing for a standard that lies on no plate.
    void collectOutliers(int analyteId, const StandardCurve& curve, const QList<int>& outlierIndexes,
        QMap<int, QList<ExcludedWell>>& byPlate);
    // The fit-change child for the curve of the standard with the current fit map, when there is one.
    void addReplaceChild(const CCurveFitMap& newFit);
    void addSelectChild(const QMap<int, QList<ExcludedWell>>& byPlate);
    // "<standard>, outliers selected: A1, B2" or "... none".
    QString selectionText() const;

    CPlates* m_plates;
    CAnalytes* m_analytes;
    QString m_standardName;
    CCurveFitMap m_currentFit;
    int m_analyte;
    QMap<CWellLocation, bool> m_selectedWells;

private:
    bool m_childrenBuilt = false;
    CPlates::CurveCache m_cacheBeforeRedo;
};

template <typename FindOutliers>
QMap<int, QList<ExcludedWell>> OptimizeCurveCommand::findOutliers(FindOutliers find)
{
    m_selectedWells.clear();
    QMap<int, QList<ExcludedWell>> byPlate;
    if (!m_plates || !m_plates->curveFittingApi())
        return byPlate;
    const QList<int> analyteIds = analyteList();
    for (int analyteId : analyteIds) {
        const StandardCurve curve = currentCurve(analyteId);
        collectOutliers(analyteId, curve, find(*m_plates->curveFittingApi(), analyteId, curve), byPlate);
    }
    return byPlate;
}
