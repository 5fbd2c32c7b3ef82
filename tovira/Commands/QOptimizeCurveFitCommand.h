/*
 * Overrides buildChildren to work out a new fit map, which newFitMap then hands out.
 */
#pragma once

#include "OptimizeCurveCommand.h"

// Lets the engine choose the best fit option per analyte; no well changes.
class QOptimizeCurveFitCommand : public OptimizeCurveCommand
{
public:
    QOptimizeCurveFitCommand(int experimentId, QSharedPointer<CTest> test, const QString& standardName,
        const CCurveFitMap& fit, int analyte, QUndoCommand* parent = nullptr);

    // Both audit values are the standard's name; the chosen options do not appear in them.
    QVariant auditOldValue() const override { return m_standardName; }
    QVariant auditNewValue() const override { return m_standardName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::AnalyzeData; }
    CCurveFitMap newFitMap() const { return m_newFit; }

protected:
    void buildChildren() override;

private:
    // Equals the fit passed in until buildChildren runs.
    CCurveFitMap m_newFit;
};
