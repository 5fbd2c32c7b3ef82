/*
 * Holds the curve index and both colours of an undoable recolouring, which redo and undo hand to
 * the experiments manager.
 */
#pragma once

#include "QExperimentCommand.h"

#include <QColor>

// Changes the colour of one curve of an experiment.
class QChangeCurveColorCommand : public QExperimentCommand
{
public:
    QChangeCurveColorCommand(int experimentId, CTestDataManager* experiments, int curveIndex,
        const QColor& color, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QColor m_newColour;
    // Stays an invalid QColor until redo has found the experiment.
    QColor m_oldColour;
};
