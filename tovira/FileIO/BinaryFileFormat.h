#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDataStream>
#include <QtGlobal>

#include <cstring>

// Shared by the writer and the reader of the program's own test and template files.
namespace BinaryFileFormat {

constexpr qint32 magic = 0x53454121;
constexpr qint8 formatMajor = 1;
constexpr qint8 formatMinor = 0;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_6;
// Magic, two format bytes, header checksum and chunk offset.
constexpr int fixedHeaderSize = 12;
// Payload length and id in front of a chunk's values, checksum after them.
constexpr int chunkFrontSize = 8;
constexpr int chunkChecksumSize = 2;

enum ChunkId : qint32 {
    AnalyteNames = 0,
    AnalyteUnits = 1,
    AnalyteBeadIds = 2,
    PlateNames = 3,
    PlateCreators = 4,
    PlateCreationTimes = 5,
    PlateDescriptions = 6,
    PlateWellCounts = 7,
    SampleGroup = 8,
    Responses = 9,
    ExpectedConcentrations = 10,
    DilutionFactors = 11,
    SampleIds = 12,
    RawSignalValues = 14,
    OutlierFlags = 15,
    OutlierReasons = 16,
    ExperimentNames = 17,
    ExperimentCreators = 18,
    ExperimentCreationTimes = 19,
    ExperimentDescriptions = 20,
    PlateStandardCurve = 21,
    Metadata = 22,
    AuditTrail = 23,
    RunStatus = 24,
    QuadrantNames = 25,
    ExperimentTypes = 26,
    AnalytePrecisions = 27,
    SourceFileName = 28,
    ExecutedOn = 29,
    ExecutedBy = 30,
    InstrumentSerialNumber = 31,
    InstrumentVersion = 32,
    AnalysisVersion = 33,
    AnalyteOriginalNames = 34,
    // Added later; readers that predate them pass them over as unknown chunks.
    TestDescription = 35,
    ExternalStandard = 36,
    ExternalStandardCurve = 37,
    End = 999,
};

// A raw-signal value that a well does not have: a quiet NaN with a payload of its own, so that a
// value stored as NaN still reads back as NaN and a missing one as missing. A reader that predates
// it sees a NaN, never a measured 0.
constexpr quint64 missingValueBits = 0x7ff8'0000'6d69'7373;

inline double missingValue()
{
    double value;
    std::memcpy(&value, &missingValueBits, sizeof value);
    return value;
}

inline bool isMissingValue(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == missingValueBits;
}

// Chunks that hold what was measured or analysed in the wells; a template has none of them.
inline bool isWellResultChunk(qint32 id)
{
    switch (id) {
    case Responses:
    case ExpectedConcentrations:
    case DilutionFactors:
    case RawSignalValues:
    case OutlierFlags:
    case OutlierReasons:
    case RunStatus:
        return true;
    default:
        return false;
    }
}

inline quint16 checksum(QByteArrayView bytes)
{
    return qChecksum(bytes, Qt::ChecksumIso3309);
}

} // namespace BinaryFileFormat
