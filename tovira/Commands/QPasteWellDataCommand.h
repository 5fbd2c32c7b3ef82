#pragma once

#include "CWellData.h"
#include "CWellLocation.h"
#include "QPlateCommand.h"

#include <QMap>

#include <memory>

class QExperimentGroupRemovalListener;

// Pastes copied wells onto a plate: their groups come back as new " - Copy" groups, wells that were
// in no group are cleared, and each well's sample id, replicate and values are taken over.
class QPasteWellDataCommand : public QPlateCommand
{
public:
    QPasteWellDataCommand(int plateId, const QMap<CWellLocation, CWellData>& wells, CTestDataManager* plates,
        QUndoCommand* parent = nullptr);
    ~QPasteWellDataCommand() override;

    void redo() override;
    void undo() override;
    QString auditDescription() const override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    void regroup();

    QMap<CWellLocation, CWellData> m_wells;
    std::unique_ptr<QExperimentGroupRemovalListener> m_listener;
};
