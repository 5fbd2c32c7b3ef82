/*
 * Writes a small raw data file in one pass: writeRawDataFile streams the header and its lines,
 * then turns each RawWell into generated counts, packs them with compressedCounts and streams them
 * as one record with a matching check value. The order of the streamed fields is the format, so it
 * has to stay as it is.
 */
#pragma once

// Writes instrument raw data files for tests: a template header line and one record per well with
// well-scan bins from the Nimbro well generator, through QDataStream as the instrument writes them.

#include "../../nimbro/WellScanGenerator.h"
#include "CRawDataBinaryFile.h"
#include "InstrumentFileGenerator.h"

#include <QDataStream>
#include <QFile>

namespace InstrumentFiles {

struct RawWell
{
    int plate = 0;
    int well = 0;
    double eventsPerSecond = 100.0;
    int bins = 20000; // 0: an empty well scan
    int plateTypeIndex = 0;
};

// Stores each count low byte first, so 0x0102 becomes the bytes 02 01, and qCompress puts a 4-byte
// big-endian expanded size before the zlib stream.
inline QByteArray compressedCounts(const QList<quint16>& counts)
{
    QByteArray raw;
    raw.reserve(counts.size() * 2);
    for (quint16 c : counts)
        raw.append(char(c & 0xff)).append(char(c >> 8));
    return qCompress(raw);
}

// Gives false when the file cannot be opened or a write fails; an existing file is replaced.
inline bool writeRawDataFile(const QString& path, const QString& templateXml, const QList<RawWell>& wells,
    const QStringList& extraLines = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    // Pins the coding of strings, byte arrays and dates, which would otherwise follow the Qt the
    // tests are built with.
    out.setVersion(QDataStream::Qt_5_4);
    QStringList lines { QStringLiteral("SerialNumber: SN-1"), QStringLiteral("PlateTypes: Flat;Round") };
    lines += extraLines;
    lines << QStringLiteral("Template: ") + templateXml;
    out << QStringLiteral("TAVIK-SPRAX") << qint32(5) << lines;
    quint32 seed = 1;
    for (const RawWell& w : wells) {
        QByteArray wellScan;
        if (w.bins > 0) {
            WellScanGen::Spec spec;
            spec.bins = w.bins;
            spec.eventsPerSecond = w.eventsPerSecond;
            // Wells with bins take seeds 1, 2, 3 in turn; an empty well uses none up.
            spec.seed = seed++;
            wellScan = compressedCounts(WellScanGen::generate(spec).bins);
        }
        const QByteArray focus = compressedCounts({ 1, 2, 3 });
        out << qint64(1) << QStringList() << qint32(w.plate) << qint32(w.well) << qint32(100) << focus
            << qint32(10) << wellScan << false << 0.0 << qint32(10) << qint32(20) << 25.0
            << qint32(CRawDataBinaryFile::checkValue(focus, wellScan)) << qint32(5)
            << qint32(w.plateTypeIndex) << qint32(0) << qint32(0)
            << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC) << 30.0 << qint32(0) << qint32(0)
            << false;
    }
    return out.status() == QDataStream::Ok;
}

} // namespace InstrumentFiles
