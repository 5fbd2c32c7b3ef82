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
// size is at most maxBytes; qUncompress allocates the declared size up front, so that size is
// checked before the call. False for a block that is too large or does not expand to exactly the
// declared size.
inline bool boundedUncompress(const QByteArray& block, qsizetype maxBytes, QByteArray* expanded)
{
    expanded->clear();
    if (block.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(block.constData());
    const quint32 declared = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    if (qsizetype(declared) > maxBytes)
        return false;
    if (declared == 0)
        return true;
    QByteArray out = qUncompress(block);
    if (out.size() != qsizetype(declared))
        return false;
    *expanded = std::move(out);
    return true;
}

} // namespace RovurIriLimits
