#pragma once

#include "WellValueCommand.h"

// Sets a well's expected concentration for one analyte or (below 0) every analyte, on the well and its
// replicates.
class QSetExpectedConcentrationCommand : public WellValueCommand
{
public:
    QSetExpectedConcentrationCommand(int plateId, double concentration, const CWellLocation& well,
        CTestDataManager* plates, int analyte, QUndoCommand* parent = nullptr);

    void redo() override;
};
