#include "RovurIriLimits.h"

#include "BoundedInflate.h"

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
    // Room for one byte past the declared size, so that a stream that expands to more shows it.
    const qsizetype limit = qsizetype(std::max<qint64>(BoundedInflate::declaredSize(block), 0)) + 1;
    QByteArray out;
    const bool ok
        = BoundedInflate::inflate(block, maxBytes, [&out, limit](qsizetype produced, qsizetype* available) {
              if (out.size() <= produced)
                  out.resize(std::min(limit, std::max(kFirstChunk, out.size() * 2)));
              *available = out.size() - produced;
              return reinterpret_cast<Bytef*>(out.data()) + produced;
          });
    if (!ok)
        return false;
    out.resize(qsizetype(BoundedInflate::declaredSize(block)));
    *expanded = std::move(out);
    return true;
}

} // namespace RovurIriLimits
