#pragma once

// Raw data files crafted to expand: each record's count arrays are a short pattern of counts
// repeated to a given number of bins and compressed as tightly as deflate allows (a hand-made
// stream of back-references, about 2 bits per 258 bytes), so that a file of a few hundred
// kilobytes holds records of tens of millions of bins. Plain functions that return the file's
// bytes, for the tests, the benchmarks and the fuzz seeds; nothing large is allocated to make them.

#include "HandBuiltBytes.h"
#include "InstrumentFileGenerator.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <algorithm>

namespace OzdCraftedShapes {

// Bins of the largest count array a record may hold (128 MB of counts).
constexpr qint64 maxRecordBins = 64LL * 1024 * 1024;

// A qCompress block (4-byte big-endian expanded size, then a zlib stream) that expands to `bytes`
// bytes of `pattern` repeated, the last repeat cut short. One dynamic-Huffman deflate block: the
// pattern once as literals, then back-references of 258 bytes at the pattern's distance, then the
// remainder as literals. The pattern holds 1 to 32768 bytes.
inline QByteArray repeatedPatternBlock(const QByteArray& pattern, qint64 bytes)
{
    if (pattern.isEmpty() || pattern.size() > 32768 || bytes < 0 || bytes > 0xffffffffLL)
        return QByteArray();
    return HandBuilt::repeatedPatternsBlock({ { pattern, bytes } });
}

// The stored count array of `bins` bins of a pattern of counts repeated.
inline QByteArray repeatedCounts(const QList<unsigned short>& pattern, qint64 bins)
{
    return repeatedPatternBlock(HandBuilt::countBytes(pattern), 2 * bins);
}

// A pattern of 10 us counts with a burst of events in every other 40 us group: the background
// stays low, and half the groups of the analysis' reference scale hold an event, so the events a
// well keeps grow with its length as much as counts allow.
inline QList<unsigned short> burstPattern()
{
    return { 0, 0, 0, 0, 40, 40, 40, 40 };
}

// A pattern of 10 us counts that keeps the most events a well can have: a dark 40 us group in
// every hundred, the others bright enough that the background is taken from the dark ones, so
// nearly every group of the reference scale is an event (the costliest shape found for memory).
inline QList<unsigned short> denseEventPattern()
{
    QList<unsigned short> pattern(400, 3400);
    for (int i = 0; i < 4; ++i)
        pattern[i] = 0;
    return pattern;
}

// An instrument raw data file (version 5) of a one-plate template and `records` records on its
// first wells (a 384-well plate past 96 records), each a well scan of `wellScanBins` bins and a
// focus scan of `focusBins` bins of the pattern repeated, with matching check values.
inline QByteArray expandingRecords(int records, qint64 wellScanBins, qint64 focusBins = 3,
    const QList<unsigned short>& pattern = burstPattern())
{
    const int wells = records > 96 ? 384 : 96;
    const QString templateXml = QString::fromUtf8(InstrumentFiles::documentXml(
        { InstrumentFiles::standardPlate(QStringLiteral("P1"), wells, false) }, {}));
    QByteArray file = HandBuilt::header(QStringLiteral("TAVIK-SPRAX"), 5,
        { QStringLiteral("SerialNumber: SN-CRAFTED"), QStringLiteral("PlateTypes: Flat"),
            QStringLiteral("Template: ") + templateXml });
    HandBuilt::Record record;
    record.wellScan = repeatedCounts(pattern, wellScanBins);
    record.focus = focusBins == wellScanBins ? record.wellScan : repeatedCounts(pattern, focusBins);
    record.check = HandBuilt::checkValue(record.focus, record.wellScan);
    for (int r = 0; r < std::min(records, wells); ++r) {
        record.well = r;
        file += HandBuilt::record(record, 5);
    }
    return file;
}

// An instrument raw data file (version 5) whose header carries the given number of lines in all: a
// serial number, the plate types, the run's notes and the template (a 96-well plate), then two records.
inline QByteArray manyHeaderLines(int lines)
{
    QStringList header { QStringLiteral("SerialNumber: SN-CRAFTED"), QStringLiteral("PlateTypes: Flat") };
    for (int i = 3; i < lines; ++i)
        header << QStringLiteral("ExecutedOn: 2025-11-21T10:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'));
    header << QStringLiteral("Template: ")
            + QString::fromUtf8(InstrumentFiles::documentXml(
                { InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, false) }, {}));
    QByteArray file = HandBuilt::header(QStringLiteral("TAVIK-SPRAX"), 5, header);
    HandBuilt::Record record;
    record.wellScan = repeatedCounts(burstPattern(), 20000);
    record.focus = repeatedCounts(burstPattern(), 3);
    record.check = HandBuilt::checkValue(record.focus, record.wellScan);
    for (int r = 0; r < 2; ++r) {
        record.well = r;
        file += HandBuilt::record(record, 5);
    }
    return file;
}

} // namespace OzdCraftedShapes
