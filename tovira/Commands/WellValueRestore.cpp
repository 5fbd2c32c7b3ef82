/*
 * Reads chosen values of a set of wells into a PlateValueMaps and can later write such a set back.
 * Sample IDs are keyed by well alone, concentrations and dilution factors by analyte and well. The
 * maps are filled by read and walked by write, which calls the plate's setters once per stored
 * value. Outlier flags and reasons take a separate path, copied straight from an old CWellData.
 */
#include "WellValueRestore.h"

#include "CPlateData.h"
#include "CPlates.h"

namespace WellValueRestore {

PlateValueMaps read(
    const CPlateData& plate, const QList<CWellLocation>& wells, const QList<int>& analyteIds, int fields)
{
    PlateValueMaps values;
    for (const CWellLocation& location : wells) {
        const CWellData well = plate.well(location);
        // The mask is tested bit by bit: 0x1 | 0x4 = 5 takes the sample ID and the dilution
        // factors but leaves the concentrations out.
        if (fields & SampleId)
            values.setSampleId(location, well.sampleId());
        for (int analyteId : analyteIds) {
            if (fields & ExpectedConcentration)
                values.setExpectedConcentration(analyteId, location, well.expectedConcentration(analyteId));
            if (fields & DilutionFactor)
                values.setDilutionFactor(analyteId, location, well.dilutionFactor(analyteId));
        }
    }
    return values;
}

void write(CPlates* plates, int plateId, const PlateValueMaps& values, const QList<int>& analyteIds)
{
    // A null manager and an unknown plate both end here, before anything is written or announced.
    CPlateData* plate = plates ? plates->editableById(plateId) : nullptr;
    if (!plate)
        return;
    const QMap<CWellLocation, QString> sampleIds = values.sampleIds();
    for (auto it = sampleIds.cbegin(); it != sampleIds.cend(); ++it)
        plate->setSampleId(it.key(), it.value());
    bool concentrationsChanged = false;
    for (int analyteId : analyteIds) {
        const QMap<CWellLocation, double> concentrations = values.expectedConcentrations(analyteId);
        for (auto it = concentrations.cbegin(); it != concentrations.cend(); ++it)
            plate->setExpectedConcentration(it.key(), it.value(), analyteId);
        concentrationsChanged = concentrationsChanged || !concentrations.isEmpty();
        const QMap<CWellLocation, double> factors = values.dilutionFactors(analyteId);
        for (auto it = factors.cbegin(); it != factors.cend(); ++it)
            plate->setDilutionFactor(it.key(), it.value(), analyteId);
    }
    // Waits until every analyte is written, so the curves are refitted once; sample IDs or
    // dilution factors alone cause no refit.
    if (concentrationsChanged)
        plates->refreshCurvesOfPlate(plateId);
    emit plates->dataChanged(plateId);
}

void restoreOutlierState(
    CPlates* plates, CPlateData* plate, const CWellLocation& location, const CWellData& old, int analyte)
{
    const QList<int> analyteIds = analyte < 0 ? plates->analyteIds(analyte) : QList<int> { analyte };
    for (int analyteId : analyteIds) {
        plate->setOutlier(location, old.isOutlier(analyteId), analyteId);
        plate->setOutlierReason(location, old.outlierReason(analyteId), analyteId);
    }
}

} // namespace WellValueRestore
