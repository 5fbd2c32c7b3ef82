#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bounds on the instrument's files. Their formats carry their own sizes, and files come from
// anywhere, so nothing is sized from a declared length without checking it against these first.
namespace RovurIriLimits {

// Instrument template and results documents: the XML of .ozt and .ozr files (a qCompress block) and
// of the template line of an .ozd file. Each bound is the most the instrument writes, and each is
// checked as the document expands or is read, so a document past one is refused before it costs more.
//
// Texts, in characters. A number, flag, size, status, colour, date-time or well name: a double in full
// takes 24 characters, an ISO date-time with milliseconds and offset 29.
constexpr int maxValueChars = 64;
// A name or id (plate, experiment, group, standard, sample, raw value, user, computer, units, quadrant,
// plate type, audit entity): the managers keep names of up to 100 characters; a longer one still
// reads, and the item keeps its default name.
constexpr int maxNameChars = 256;
// A free text (a description, an outlier reason, a header line, an audit trail text): a page typed by
// hand, or the calibrator results of a run.
constexpr int maxTextChars = 4096;
// Nesting: test, plates, plate, wells, well, rawSignalValues, rawSignalValue, name is the deepest path.
constexpr int maxDocumentDepth = 8;
// A tag, in bytes: the format's element names have up to 17 characters and no attributes, and a root
// element may name its schema. (A tag of many attributes costs the stream reader the square of their
// number.)
constexpr int maxTagBytes = 256;
// Counts. Wells of a plate, and so its well elements, its group locations (a well is in one group)
// and its groups (a group holds a well at least).
constexpr int maxPlateWells = 384;
// Named raw signal values of a well: the raw-data analysis writes 19.
constexpr int maxRawSignalValues = 32;
// Header lines of the test information: nine keys the format knows and the other lines of a run.
constexpr int maxHeaderEntries = 64;
// Wells of one replicate set: a sample measured across at most a quadrant of a 384-well plate.
constexpr int maxReplicateWells = 96;
// Plates of a test: a run's few plates (the test generator writes up to 20).
constexpr int maxDocumentPlates = 20;
// Experiments of a test, and curves of an experiment: one per standard group of the run's plates.
constexpr int maxExperiments = 64;
constexpr int maxExperimentCurves = 64;
// Sample groups read off one curve: a group holds a well at least, so a plate's wells.
constexpr int maxCurveSampleGroups = maxPlateWells;
// Pairs of a curve and a sample group in the whole test: each group of its plates read off one curve.
constexpr int maxSampleGroupPairs = maxDocumentPlates * maxPlateWells;
// Audit trail entries: the template's edits and the run's own entries.
constexpr int maxAuditEntries = 10000;

namespace DocumentLayout {
    // A line of one element and its text at the given depth, indented four blanks a level.
    constexpr qsizetype line(int depth, qsizetype tagChars, qsizetype textChars)
    {
        return 4 * depth + 2 * tagChars + 5 + textChars + 1;
    }
    // The two lines that open and close an element holding others.
    constexpr qsizetype lines(int depth, qsizetype tagChars)
    {
        return 2 * (4 * depth + 1) + 2 * tagChars + 5;
    }
    // Texts as the instrument writes them: names of up to 100 characters, numbers of 24, raw value
    // names of 16 ("Scan Time (sec)").
    constexpr qsizetype name = 100;
    constexpr qsizetype number = 24;
    // A well of a results plate with all its fields and the 19 named values of the raw-data analysis.
    constexpr qsizetype well = lines(4, 4) + line(5, 8, 3) + line(5, 8, name) + line(5, 14, 6)
        + line(5, 13, number) + line(5, 8, number) + line(5, 14, number) + line(5, 5, number)
        + line(5, 12, number) + line(5, 15, number) + line(5, 13, number) + line(5, 8, 1) + line(5, 9, 1)
        + line(5, 7, 5) + line(5, 13, name) + line(5, 12, number) + lines(5, 15)
        + 19 * (lines(6, 14) + line(7, 4, 16) + line(7, 5, number));
    // A group of one well: name, type and its location.
    constexpr qsizetype group = lines(4, 5) + line(5, 4, name) + line(5, 4, 14) + lines(5, 9) + line(6, 8, 3);
    // A 384-well plate of such wells, every well its own group.
    constexpr qsizetype plate = maxPlateWells * (well + group) + lines(2, 5) + lines(3, 6) + lines(3, 5)
        + 8 * line(3, 11, name) + line(3, 11, maxTextChars);
} // namespace DocumentLayout

// The expanded document: the fullest plate the instrument writes (about 2.1 MB), and as much again
// for the test's information, experiments and audit trail.
constexpr qsizetype maxDocumentBytes = 2 * DocumentLayout::plate;
// The compressed file: the expanded size's 4 bytes and the document deflated, which adds at worst
// what zlib's compressBound allows for bytes that do not compress.
constexpr qint64 maxDocumentFileBytes = 4 + maxDocumentBytes + (maxDocumentBytes >> 12)
    + (maxDocumentBytes >> 14) + (maxDocumentBytes >> 25) + 13;
// One expanded count array of a raw data record (64 M bins).
constexpr qsizetype maxCountArrayBytes = 128LL * 1024 * 1024;
// Whole raw data file.
constexpr qint64 maxRawFileBytes = 64LL * 1024 * 1024 * 1024;
// Header lines of a raw data file and texts of one record; the template line is the longest.
constexpr qint32 maxHeaderLines = 10000;
constexpr qint32 maxRecordTexts = 1000;
constexpr qint64 maxTextBytes = 128LL * 1024 * 1024;
constexpr qint64 maxRecordTextBytes = 1024 * 1024;

// Expands a qCompress block (4-byte big-endian expanded size, then a zlib stream) when its declared
// size is at most maxBytes. The output grows with what actually inflates, so a small block that
// declares a large size allocates little. False for a block that is too large, damaged, cut short or
// does not expand to exactly the declared size.
bool boundedUncompress(const QByteArray& block, qsizetype maxBytes, QByteArray* expanded);

} // namespace RovurIriLimits
