#pragma once

#include "CWellData.h"
#include "CWellLocation.h"
#include "PlateValueMaps.h"

#include <QList>
#include <QMap>

class CPlateData;
class CPlates;

// Undo of well edits that the plate manager spreads over replicate sets: the old values are kept
// per well and written back to each well itself, so a replicate gets its own value back rather
// than the edited well's.
namespace WellValueRestore {

enum Field { SampleId = 0x1, ExpectedConcentration = 0x2, DilutionFactor = 0x4 };

// The current values of the wells for the analytes, of the fields asked for.
PlateValueMaps read(
    const CPlateData& plate, const QList<CWellLocation>& wells, const QList<int>& analyteIds, int fields);

// Writes the values to their wells, refits the plate's curves when concentrations were among them
// and announces the change of the plate.
void write(CPlates* plates, int plateId, const PlateValueMaps& values, const QList<int>& analyteIds);

// Puts back the outlier flags and reasons the wells had, for one analyte or (below 0) for every
// analyte of the test; no refit and no signal.
void restoreOutlierState(
    CPlates* plates, CPlateData* plate, const CWellLocation& location, const CWellData& old, int analyte);

} // namespace WellValueRestore
