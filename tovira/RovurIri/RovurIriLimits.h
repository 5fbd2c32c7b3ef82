#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bounds on the instrument's files. Their formats carry their own sizes, and files come from
// anywhere, so nothing is sized from a declared length without checking it against these first.
namespace RovurIriLimits {

// Instrument template and results documents: the XML of .ozt and .ozr files (a qCompress block) and
// of the template line of an .ozd file. The format fixes the wells of a plate, the elements of a well
// and the nesting; it sets no number of plates, experiments, curves, audit entries or header lines
// and no length of a text. Those are read as they come and counted as they are kept, against bounds
// far above what a run writes, so that what a document costs follows what the test keeps of it.
//
// Fixed by the format. Wells of a plate, and so its well elements, its group locations (a well is in
// one group) and its groups (a group holds a well at least).
constexpr int maxPlateWells = 384;
// Named raw signal values of a well: the raw-data analysis writes 19.
constexpr int maxRawSignalValues = 32;
// Nesting: test, plates, plate, wells, well, rawSignalValues, rawSignalValue, name is the deepest path.
constexpr int maxDocumentDepth = 8;
// A tag, in bytes: the format's element names have up to 17 characters and no attributes, and a root
// element may name its schema. (A tag of many attributes costs the stream reader the square of their
// number.)
constexpr int maxTagBytes = 256;

// Far above any run, each checked as the item is counted.
// Plates of a test: a run's stack of plates, ten times over.
constexpr int maxDocumentPlates = 200;
// Experiments of a test, and standard curves in all its experiments.
constexpr int maxExperiments = 1000;
constexpr int maxCurves = 20000;
// Sample groups offered to the curves, repeats included (each costs a curve a look-up): every group
// of the most plates read off a curve.
constexpr int maxSampleGroupPairs = maxDocumentPlates * maxPlateWells;
// Audit trail entries: ten years of a busy instrument's edits and runs.
constexpr int maxAuditEntries = 50000;
// Header lines of the test information: as many as a raw data file may carry.
constexpr int maxHeaderEntries = 10000;
// A text (a description, a sample id, an audit entry's before and after, a header line), in
// characters: a pasted document of some hundreds of pages.
constexpr int maxTextChars = 1 << 20;
// The texts a test keeps in all, in characters, a name shared by many items counted once: sixteen
// such documents, or the longest sample ids and outlier reasons of every well of the most plates.
constexpr qint64 maxKeptTextChars = qint64(16) * maxTextChars;

// The expanded document. Its bytes are bounded as they expand or are read by what its content earns:
// each element the test keeps counts as the instrument writes it at its fullest (a line of its own,
// indented four blanks a level, a number in full); the document may hold twice that, the texts it
// keeps and a fixed room besides, for blanks, markup and elements that are skipped.
namespace DocumentLayout {
    // Characters of a number in full: a double takes 24, an ISO date-time with offset 29.
    constexpr int number = 29;
    // A line of one element and its text at the given depth ("test" at depth 1).
    constexpr qint64 line(int depth, qint64 tagChars, qint64 textChars)
    {
        return 4 * qint64(depth - 1) + 2 * tagChars + 5 + textChars + 1;
    }
    // The two lines that open and close an element holding others.
    constexpr qint64 lines(int depth, qint64 tagChars)
    {
        return 2 * (4 * qint64(depth - 1) + 1) + 2 * tagChars + 5;
    }
    constexpr qint64 slack = 2;
    constexpr qint64 room = qint64(4) << 20;
} // namespace DocumentLayout

// A run of text, a comment or a processing instruction, in bytes as it stands in the document: a text
// of the longest length in characters of four bytes each.
constexpr qint64 maxRunBytes = qint64(maxTextChars) * 4;
// The format's own bound: a qCompress block states the expanded size in 4 bytes.
constexpr qint64 maxDocumentBytes = 0xffffffffLL;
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

static_assert(maxHeaderEntries >= maxHeaderLines, "a template's header holds what a raw data file's may");

// Expands a qCompress block (4-byte big-endian expanded size, then a zlib stream) when its declared
// size is at most maxBytes. The output grows with what actually inflates, so a small block that
// declares a large size allocates little. False for a block that is too large, damaged, cut short or
// does not expand to exactly the declared size.
bool boundedUncompress(const QByteArray& block, qsizetype maxBytes, QByteArray* expanded);

} // namespace RovurIriLimits
