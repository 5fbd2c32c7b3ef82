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

// A block expanded on demand: each read gives what the stream produces into the room offered.
// The block must outlive the stream.
class Stream
{
public:
    enum State { Running, Ended, Damaged };

    explicit Stream(const QByteArray& block)
        : m_declared(declaredSize(block))
    {
        if (m_declared < 0 || block.size() - 4 > qsizetype(std::numeric_limits<uInt>::max())) {
            m_state = Damaged;
            return;
        }
        if (m_declared == 0) {
            m_state = Ended;
            return;
        }
        m_zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData())) + 4;
        m_zs.avail_in = uInt(block.size() - 4);
        if (inflateInit(&m_zs) != Z_OK) {
            m_state = Damaged;
            return;
        }
        m_open = true;
    }
    ~Stream()
    {
        if (m_open)
            inflateEnd(&m_zs);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    qint64 declared() const { return m_declared; }
    qint64 produced() const { return m_open ? qint64(m_zs.total_out) : m_produced; }
    State state() const { return m_state; }
    // Ended having produced exactly the declared size.
    bool whole() const { return m_state == Ended && produced() == m_declared; }

    // Fills up to `room` bytes at `out`; the bytes given, 0 once the stream has ended or broke.
    // A stream that runs past its declared size is damaged.
    qsizetype read(Bytef* out, qsizetype room)
    {
        if (m_state != Running || room <= 0)
            return 0;
        m_zs.next_out = out;
        m_zs.avail_out = uInt(std::min<qsizetype>(room, std::numeric_limits<uInt>::max()));
        const uLong before = m_zs.total_out;
        while (m_zs.avail_out > 0) {
            const int result = ::inflate(&m_zs, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                finish(Ended);
                break;
            }
            // Z_BUF_ERROR with room left means the input ran out: a cut stream.
            if (result != Z_OK) {
                finish(Damaged);
                break;
            }
        }
        const qint64 total = produced();
        if (total > m_declared)
            finish(Damaged);
        return qsizetype(total - qint64(before));
    }

private:
    void finish(State state)
    {
        if (m_open) {
            m_produced = qint64(m_zs.total_out);
            inflateEnd(&m_zs);
            m_open = false;
        }
        if (m_state == Running || state == Damaged)
            m_state = state;
    }

    z_stream m_zs {};
    qint64 m_declared = -1;
    qint64 m_produced = 0;
    State m_state = Running;
    bool m_open = false;
};

// Inflates a block that declares at most maxBytes: room(produced, &available) gives where the bytes
// from `produced` on go and how many fit there (at least one). True when the stream ends having
// produced exactly the declared size; a stream that runs past it is stopped within one piece of room.
template <typename Room> bool inflate(const QByteArray& block, qint64 maxBytes, Room room)
{
    const qint64 declared = declaredSize(block);
    if (declared < 0 || declared > maxBytes)
        return false;
    Stream stream(block);
    while (stream.state() == Stream::Running) {
        qsizetype available = 0;
        Bytef* out = room(qsizetype(stream.produced()), &available);
        stream.read(out, available);
    }
    return stream.whole();
}

} // namespace BoundedInflate
