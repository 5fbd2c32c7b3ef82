#pragma once

#include "OptimizeCurveCommand.h"

// Lets the engine choose the fit option per analyte and flag the outlier wells in one step.
class QAutoFitCurveCommand : public OptimizeCurveCommand
{
public:
    QAutoFitCurveCommand(int experimentId, QSharedPointer<CTest> test, const QString& standardName,
        const CCurveFitMap& fit, int analyte, QUndoCommand* parent = nullptr);

    QVariant auditOldValue() const override { return m_standardName; }
    QVariant auditNewValue() const override { return selectionText(); }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::ExcludeData; }
    CCurveFitMap newFitMap() const { return m_newFit; }

protected:
    void buildChildren() override;

private:
    CCurveFitMap m_newFit;
};
