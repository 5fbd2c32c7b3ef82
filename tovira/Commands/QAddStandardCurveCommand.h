#pragma once

#include "CCurveFit.h"
#include "QExperimentCommand.h"

#include <QColor>

// Appends a standard curve to an experiment. Without a fit map the experiment offers one; the first
// redo keeps it and the colour, so that every later redo re-creates the same curve.
class QAddStandardCurveCommand : public QExperimentCommand
{
public:
    QAddStandardCurveCommand(int experimentId, CTestDataManager* experiments, const QString& standardName,
        const CCurveFitMap& fit, bool standardAsSampleGroup, QUndoCommand* parent = nullptr);
    QAddStandardCurveCommand(int experimentId, CTestDataManager* experiments, const QString& standardName,
        bool standardAsSampleGroup, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QVariant auditNewValue() const override { return m_standardName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex = -1;
    QString m_standardName;
    CCurveFitMap m_fit;
    bool m_standardAsSampleGroup;
    QColor m_colour;
    bool m_fitKnown;
    bool m_added = false;
};
