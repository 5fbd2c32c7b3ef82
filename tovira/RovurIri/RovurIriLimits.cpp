#include "RovurIriLimits.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace RovurIriLimits {

namespace {
    // First output allocation: enough for a typical record in one step, small enough to be harmless
    // when the declared size is a lie.
    constexpr qsizetype kFirstChunk = 1024 * 1024;
}

bool boundedUncompress(const QByteArray& block, qsizetype maxBytes, QByteArray* expanded)
{
    expanded->clear();
    if (block.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(block.constData());
    const quint32 declared
        = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    if (qsizetype(declared) > maxBytes)
        return false;
    if (declared == 0)
        return true;
    if (block.size() - 4 > qsizetype(std::numeric_limits<uInt>::max()))
        return false;

    z_stream zs {};
    zs.next_in = const_cast<Bytef*>(b + 4);
    zs.avail_in = uInt(block.size() - 4);
    if (inflateInit(&zs) != Z_OK)
        return false;
    // One byte past the declared size shows a stream that expands to more than it says.
    const qsizetype limit = qsizetype(declared) + 1;
    QByteArray out;
    qsizetype capacity = 0;
    bool ended = false;
    while (true) {
        if (zs.avail_out == 0) {
            if (capacity == limit)
                break;
            capacity = std::min(limit, std::max(kFirstChunk, capacity * 2));
            out.resize(capacity);
            zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
            zs.avail_out = uInt(capacity - qsizetype(zs.total_out));
        }
        const int result = inflate(&zs, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended = true;
            break;
        }
        // Z_BUF_ERROR with room left means the input ran out: a cut stream.
        if (result != Z_OK && !(result == Z_BUF_ERROR && zs.avail_out == 0))
            break;
    }
    const qsizetype produced = qsizetype(zs.total_out);
    inflateEnd(&zs);
    if (!ended || produced != qsizetype(declared))
        return false;
    out.resize(produced);
    *expanded = std::move(out);
    return true;
}

} // namespace RovurIriLimits
