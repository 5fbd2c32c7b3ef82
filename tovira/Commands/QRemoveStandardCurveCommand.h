#pragma once

#include "CCurveFit.h"
#include "QExperimentCommand.h"

#include <QColor>
#include <QList>
#include <QStringList>

// Removes one curve of an experiment; undo puts it back at its index with its sample groups.
class QRemoveStandardCurveCommand : public QExperimentCommand
{
public:
    QRemoveStandardCurveCommand(
        int experimentId, CTestDataManager* experiments, int curveIndex, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QVariant auditOldValue() const override { return m_standardName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QString m_standardName;
    CCurveFitMap m_fit;
    QColor m_colour;
    QStringList m_sampleGroups;
    QList<QColor> m_sampleGroupColours;
};
