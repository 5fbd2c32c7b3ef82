#pragma once

#include <QDataStream>

// The stored value types are written in the Qt 5.6 stream format; the caller's stream
// gets its own version back afterwards, so what follows is unaffected.
class StreamVersionGuard
{
public:
    explicit StreamVersionGuard(QDataStream& stream, int version = QDataStream::Qt_5_6)
        : m_stream(stream)
        , m_saved(stream.version())
    {
        m_stream.setVersion(version);
    }
    ~StreamVersionGuard() { m_stream.setVersion(m_saved); }
    StreamVersionGuard(const StreamVersionGuard&) = delete;
    StreamVersionGuard& operator=(const StreamVersionGuard&) = delete;

private:
    QDataStream& m_stream;
    int m_saved;
};
