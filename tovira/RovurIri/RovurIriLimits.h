#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bounds on the instrument's files. Their formats carry their own sizes, and files come from
// anywhere, so nothing is sized from a declared length without checking it against these first.
namespace RovurIriLimits {

// Compressed XML template or results file, and its expanded document.
constexpr qint64 maxDocumentFileBytes = 64LL * 1024 * 1024;
constexpr qsizetype maxDocumentBytes = 256LL * 1024 * 1024;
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
