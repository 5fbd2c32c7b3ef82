#pragma once

#include "QManagerCommand.h"

#include <QString>

class CExperiments;

// Base of the edits of one experiment; the experiment is named by id, its name kept for the audit.
class QExperimentCommand : public QManagerCommand
{
public:
    QExperimentCommand(int experimentId, CTestDataManager* experiments, QUndoCommand* parent);

    QString auditTarget() const override { return m_experimentName; }
    int experimentId() const { return m_experimentId; }

protected:
    CExperiments* experiments() const;

    int m_experimentIndex;
    int m_experimentId;
    QString m_experimentName;
};
