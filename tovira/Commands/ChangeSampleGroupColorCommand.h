#pragma once

#include "QExperimentCommand.h"

#include <QColor>

// Changes the colour of a sample group on one curve of an experiment.
class ChangeSampleGroupColorCommand : public QExperimentCommand
{
public:
    ChangeSampleGroupColorCommand(int experimentId, CTestDataManager* experiments, int curveIndex,
        QString groupName, const QColor& color, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QString m_groupName;
    QColor m_newColour;
    QColor m_oldColour;
};
