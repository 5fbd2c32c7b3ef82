#pragma once

// The document of the benchmarks of a full experiment: one 384-well plate with 10 analytes, a
// standard in A1..H2 (eight levels of two replicates), two controls of eight wells, and unknowns in
// pairs over every other well (184 sets); one experiment with one curve on the standard and every
// group paired with it, so all 384 wells have result rows. Other analyte counts and a 96-well plate
// (32 unknown sets) are laid out the same way.

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"

#include <cmath>

namespace BenchDocument {

constexpr int analyteCount = 10;

inline double logistic(double x, double top)
{
    return x <= 0.0 ? 40.0 : top + (40.0 - top) / (1.0 + std::pow(x / 90.0, 1.1));
}

struct Document
{
    QSharedPointer<CTest> test;
    int experimentId = -1;
    int plateId = -1;
    QList<int> analyteIds;
    QList<CWellLocation> unknownWells;

    // The algorithm configuration is the signed file beside the program.
    explicit Document(
        const QString& algConfig, int analytes = analyteCount, int plateSize = CPlateData::Plate384)
    {
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(algConfig);
        test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
            QSharedPointer<CUserConfigurationFile>::create(), false);
        for (int a = 0; a < analytes; ++a)
            analyteIds.append(test->analytes()->add(QStringLiteral("Analyte %1").arg(a + 1)));
        CPlates* plates = test->plates();
        plateId = plates->add(QStringLiteral("Plate"));
        if (plateSize != CPlateData::Plate384)
            plates->setPlateSize(plateId, plateSize);
        const int rows = plates->byId(plateId)->rowCount();
        const int columns = plates->byId(plateId)->columnCount();

        QList<CWellLocation> standard;
        QList<CWellLocation> controls;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const CWellLocation well(row, column);
                if (row < 8 && column < 2)
                    standard << well;
                else if (row < 8 && column < 4)
                    controls << well;
                else
                    unknownWells << well;
            }
        }
        const QString standardName = plates->groupWells(
            plateId, standard, CGroupData::Standard, CReplicateData(2, 1, 5000.0, 1, 3.0, false), "Standard");
        QStringList groups { standardName };
        groups << plates->groupWells(plateId, controls.mid(0, 8), CGroupData::Control,
            CReplicateData(2, 1, 800.0, 1, 4.0, false), QStringLiteral("Control A"));
        groups << plates->groupWells(plateId, controls.mid(8), CGroupData::Control,
            CReplicateData(2, 1, 60.0, 1, 2.0, false), QStringLiteral("Control B"));
        groups << plates->groupWells(plateId, unknownWells, CGroupData::Unknown,
            CReplicateData(2, 1, 0.0, 1, 2.0, false), QStringLiteral("Samples"));
        int i = 0;
        for (const CWellLocation& well : plates->byId(plateId)->wellLocations()) {
            const CWellData data = plates->byId(plateId)->well(well);
            const bool unknown = data.group().type() == CGroupData::Unknown;
            for (int a = 0; a < analyteIds.size(); ++a) {
                const double x
                    = unknown ? 2.0 + (i % 97) * 10.0 : data.expectedConcentration(analyteIds.at(a));
                plates->setResponse(plateId, well, logistic(x, 20000.0 + 500.0 * a), analyteIds.at(a));
            }
            plates->setSampleId(plateId, well, QStringLiteral("S-%1").arg(i / 2));
            plates->setRunStatus(plateId, well, 1);
            ++i;
        }
        CExperiments* experiments = test->experiments();
        experimentId = experiments->add(QStringLiteral("Experiment"));
        experiments->appendCurve(experimentId, standardName, test->analytes()->defaultFitMap(),
            CExperimentData::defaultPalette.at(0), true);
        for (int g = 1; g < groups.size(); ++g)
            experiments->addSampleGroup(
                experimentId, 0, groups.at(g), CGroupData::colorForType(g == 3 ? 2 : 1));
    }
};

} // namespace BenchDocument
