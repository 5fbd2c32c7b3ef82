#pragma once

#include "CWellLocation.h"
#include "QPlateCommand.h"

#include <QList>
#include <QSharedPointer>

#include <memory>

class CTest;
class QExperimentGroupRemovalListener;

// Clears wells: out of their groups, values reset. Undo brings back emptied groups and the
// experiment curves and sample groups built on them.
class QResetWellsCommand : public QPlateCommand
{
public:
    // The test is used here only, to reach its managers; the command keeps no hold on it.
    QResetWellsCommand(int plateId, const QList<CWellLocation>& wells, QSharedPointer<CTest> test,
        QUndoCommand* parent = nullptr);
    ~QResetWellsCommand() override;

    void redo() override;
    void undo() override;
    QString auditDescription() const override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    std::unique_ptr<QExperimentGroupRemovalListener> m_listener;
    QList<CWellLocation> m_wells;
};
