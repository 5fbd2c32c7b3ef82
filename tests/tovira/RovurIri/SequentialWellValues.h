#pragma once
// Every well's values of a raw data file computed one well after the other on the calling thread,
// as a reference for the analyzer, which runs the wells on a pool against one shared Nimbro.

#include "AnalysisParams.h"
#include "CRawDataBinaryFile.h"
#include "Nimbro.h"
#include "OzdRawDataAnalyzer.h"

#include <QMap>
#include <QPair>
#include <QSharedPointer>

namespace OzdReference {

using WellKey = QPair<int, int>; // plate index, well index

inline QMap<WellKey, QMap<QString, double>> sequentialWellValues(
    const QString& ozdPath, const QString& configPath)
{
    QMap<WellKey, QMap<QString, double>> values;
    CRawDataBinaryFile file;
    if (!file.open(ozdPath, CRawDataBinaryFile::Read))
        return values;
    AnalysisParams params;
    auto nimbro = QSharedPointer<Nimbro>::create();
    if (!nimbro->initialize(configPath, &params, false))
        return values;
    params.AcqBinTime = 10;
    params.AnalysisBinTime = 10;
    nimbro->updateAnalysisParameters();
    QStringList texts;
    CFileWellResult record;
    while (file.readNextRecord(texts, record)) {
        OzdResultProcessor item(nimbro, record, QString());
        item.process();
        values.insert(WellKey(record.m_plateNumber, record.m_wellNumber), item.rawSignalValues());
    }
    return values;
}

} // namespace OzdReference
