#pragma once

#include "WellValueCommand.h"

// Sets a well's dilution factor for one analyte or (below 0) every analyte, on the well and its replicates.
class QSetDilutionFactorCommand : public WellValueCommand
{
public:
    QSetDilutionFactorCommand(int plateId, const double& factor, const CWellLocation& well,
        CTestDataManager* plates, int analyte, QUndoCommand* parent = nullptr);

    void redo() override;
};
