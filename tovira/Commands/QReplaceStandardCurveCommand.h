/*
 * Declares an undoable edit that carries two full sets of curve values, the new ones from the
 * caller and the old ones read from the experiment. Redo applies the first set and undo the
 * second.
 */
#pragma once

#include "CCurveFit.h"
#include "QExperimentCommand.h"

#include <QColor>

// Replaces the standard, fit map and colour of one curve of an experiment.
class QReplaceStandardCurveCommand : public QExperimentCommand
{
public:
    QReplaceStandardCurveCommand(int experimentId, CTestDataManager* experiments, int curveIndex,
        const QString& standardName, const CCurveFitMap& fit, const QColor& color, bool standardAsSampleGroup,
        QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    // The audit values hold the standards alone, so a change of just the fit or colour shows the
    // same name as old and new value.
    QVariant auditOldValue() const override { return m_oldStandardName; }
    QVariant auditNewValue() const override { return m_newStandardName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QString m_newStandardName;
    CCurveFitMap m_newFit;
    QColor m_newColour;
    bool m_standardAsSampleGroup;
    QString m_oldStandardName;
    CCurveFitMap m_oldFit;
    QColor m_oldColour;
};
