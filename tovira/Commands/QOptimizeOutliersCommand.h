#pragma once

#include "OptimizeCurveCommand.h"

// Lets the engine flag the outlier wells of a curve for its current fit options.
class QOptimizeOutliersCommand : public OptimizeCurveCommand
{
public:
    QOptimizeOutliersCommand(int experimentId, QSharedPointer<CTest> test, const QString& standardName,
        const CCurveFitMap& fit, int analyte, QUndoCommand* parent = nullptr);

    // The standard, and which wells the engine flagged.
    QVariant auditOldValue() const override { return m_standardName; }
    QVariant auditNewValue() const override { return selectionText(); }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::ExcludeData; }

protected:
    void buildChildren() override;
};
