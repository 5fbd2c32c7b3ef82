#pragma once

// Files of an assay as the instruments write them, for the tests, the benchmarks and the developers'
// generator in tools/: instrument results with the assay layout of InstrumentFiles::assayPlate, raw
// data of that plate and xPONENT exports of many analytes.

#include "../Luminex/XPonentExportBuilder.h"
#include "../RovurIri/RawDataFileGenerator.h"

namespace AssayFiles {

// Compressed instrument results (or a template, without responses) of one or more assay plates,
// each plate's standards paired with their own curve beside its controls and unknowns.
inline QByteArray instrumentDocument(int plates, int size, bool withResponses)
{
    QList<InstrumentFiles::PlateSpec> specs;
    for (int i = 0; i < plates; ++i)
        specs << InstrumentFiles::assayPlate(QStringLiteral("Plate %1").arg(i + 1), size, withResponses);
    return qCompress(InstrumentFiles::documentXml(specs,
        { QStringLiteral("SerialNumber: SN-1042"), QStringLiteral("ExecutedBy: lab user"),
            QStringLiteral("InstrumentVersion: 2.4.1"), QStringLiteral("AnalysisVersion: 1.9.0") },
        1, true));
}

// An xPONENT export of one plate: eight standards in duplicate (columns 1 and 2), a background pair,
// two controls in duplicate and unknowns in every other well, each analyte on a logistic of its own.
inline QByteArray xponentExport(int size, int analyteCount)
{
    xponenttest::Export e;
    for (int n = 0; n < analyteCount; ++n) {
        e.analytes << QStringLiteral("Analyte %1").arg(n + 1);
        e.beadIds << 12 + 3 * n;
        e.units << QStringLiteral("pg/mL");
    }
    const int rows = size == 384 ? 16 : 8;
    const int columns = size == 384 ? 24 : 12;
    int index = 0;
    int unknown = 0;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            double concentration = 0.0;
            QString sample;
            if (column < 2 && row < 8) {
                concentration = InstrumentFiles::assayStandardConcentration(row);
                sample = QStringLiteral("Standard%1").arg(row + 1);
            } else if (column == 2 && row < 2) {
                sample = QStringLiteral("Background0");
            } else if (column == 2 && row < 6) {
                concentration = row < 4 ? 30.0 : 300.0;
                sample = QStringLiteral("QC%1").arg(row < 4 ? 1 : 2);
            } else {
                concentration = 0.5 + 7.0 * (unknown % 97);
                sample = QStringLiteral("Unknown%1").arg(++unknown);
            }
            xponenttest::Well w;
            w.location = QStringLiteral("%1(1,%2)").arg(++index).arg(InstrumentFiles::wellName(row, column));
            w.sample = sample;
            for (int n = 0; n < analyteCount; ++n) {
                w.medians << InstrumentFiles::assayResponse(concentration, 20000.0 + 1000.0 * n)
                        * (1.0 + 0.01 * (row % 2));
                w.counts << 50 + (index + n) % 40;
            }
            e.wells << w;
        }
    }
    for (int level = 0; level < 8; ++level)
        e.standards << qMakePair(QStringLiteral("Standard%1").arg(level + 1),
            QList<double>(analyteCount, InstrumentFiles::assayStandardConcentration(level)));
    e.standards << qMakePair(QStringLiteral("Background0"), QList<double>(analyteCount, 0.0));
    return e.bytes();
}

// Raw data of one assay plate, every well scanned, event rates rising with the concentration.
inline bool writeRawData(const QString& path, int size)
{
    const InstrumentFiles::PlateSpec spec
        = InstrumentFiles::assayPlate(QStringLiteral("Plate 1"), size, false);
    const QString templateXml = QString::fromUtf8(InstrumentFiles::documentXml({ spec }, {}));
    QList<InstrumentFiles::RawWell> wells;
    for (int i = 0; i < spec.wells.size(); ++i) {
        const double concentration = spec.wells.at(i).concentration;
        wells << InstrumentFiles::RawWell { 0, i, 20.0 + 8000.0 * concentration / (concentration + 150.0),
            20000, 0 };
    }
    return InstrumentFiles::writeRawDataFile(path, templateXml, wells);
}

} // namespace AssayFiles
