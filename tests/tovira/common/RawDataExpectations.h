#pragma once

// What the raw-data tables of the shared test document must hold, worked out from the fixture's
// own description rather than from the tables: the measured, grouped wells in table order and the
// cells a rule "Noise < limit" flags.

#include "../common/TestDocumentFixture.h"

#include <QList>
#include <QPair>
#include <QString>

namespace RawDataExpectations {

struct ExpectedWell
{
    int plateId;
    QString plateName;
    CWellLocation well;
};

// Plate 1: the standards A1..H2, the controls A3, A4, B3, B4 and the unknowns A5..D6 (D6 an empty
// scan); Plate 2: the standards A9..H10 and N19 (an empty scan). Row by row on each plate.
inline QList<ExpectedWell> measuredWells()
{
    using namespace TestDocumentFixture;
    QList<ExpectedWell> result;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 12; ++column) {
            const bool standard = column <= 1;
            const bool control = row <= 1 && (column == 2 || column == 3);
            const bool unknown = row <= 3 && (column == 4 || column == 5);
            if (standard || control || unknown)
                result.append({ plate96, plate96Name(), CWellLocation(row, column) });
        }
    }
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 24; ++column) {
            const bool standard = row <= 7 && (column == 8 || column == 9);
            const bool emptyScan = row == 13 && column == 18;
            if (standard || emptyScan)
                result.append({ plate384, plate384Name(), CWellLocation(row, column) });
        }
    }
    return result;
}

inline bool noiseBelow(const CWellLocation& well, int analyteId, double limit)
{
    return TestDocumentFixture::rawNoise(well, analyteId) < limit;
}

// Which fixture exclusions are on a well for an analyte.
inline QString fixtureReason(int plateId, const CWellLocation& well, int analyteId)
{
    for (const TestDocumentFixture::Exclusion& e : TestDocumentFixture::exclusions()) {
        if (e.plateId == plateId && CWellLocation(e.well) == well && e.analyteId == analyteId)
            return e.reason;
    }
    return QString();
}

} // namespace RawDataExpectations
