#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <limits>

// Inflating the instrument's qCompress blocks (a 4-byte big-endian expanded size, then a zlib
// stream) into memory the caller hands out piece by piece, so that what is allocated follows what
// the stream actually produces, never the size it declares.
namespace BoundedInflate {

// The expanded size a block declares; -1 when the block is too short to hold it.
inline qint64 declaredSize(const QByteArray& block)
{
    return block.size() < 4 ? -1 : qint64(qFromBigEndian<quint32>(block.constData()));
}

// Inflates a block that declares at most maxBytes: room(produced, &available) gives where the bytes
// from `produced` on go and how many fit there (at least one). True when the stream ends having
// produced exactly the declared size; a stream that runs past it is stopped within one piece of room.
template <typename Room> bool inflate(const QByteArray& block, qint64 maxBytes, Room room)
{
    const qint64 declared = declaredSize(block);
    if (declared < 0 || declared > maxBytes)
        return false;
    if (declared == 0)
        return true;
    if (block.size() - 4 > qsizetype(std::numeric_limits<uInt>::max()))
        return false;
    z_stream zs {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData())) + 4;
    zs.avail_in = uInt(block.size() - 4);
    if (inflateInit(&zs) != Z_OK)
        return false;
    bool ended = false;
    while (true) {
        if (zs.avail_out == 0) {
            if (qint64(zs.total_out) > declared)
                break;
            qsizetype available = 0;
            zs.next_out = room(qsizetype(zs.total_out), &available);
            zs.avail_out = uInt(std::min<qsizetype>(available, std::numeric_limits<uInt>::max()));
        }
        const int result = ::inflate(&zs, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended = true;
            break;
        }
        // Z_BUF_ERROR with room left means the input ran out: a cut stream.
        if (result != Z_OK && !(result == Z_BUF_ERROR && zs.avail_out == 0))
            break;
    }
    const qint64 produced = qint64(zs.total_out);
    inflateEnd(&zs);
    return ended && produced == declared;
}

} // namespace BoundedInflate
