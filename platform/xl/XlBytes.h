#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Little-endian fields of binary file structures; 0 for a field that would lie
// past the end of the bytes.
namespace XlBytes {

template <typename T> inline T field(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + qsizetype(sizeof(T)) > data.size())
        return T(0);
    T value;
    std::memcpy(&value, data.constData() + at, sizeof value);
    return qFromLittleEndian(value);
}

inline quint16 u16(const QByteArray& data, qsizetype at)
{
    return field<quint16>(data, at);
}

inline quint32 u32(const QByteArray& data, qsizetype at)
{
    return field<quint32>(data, at);
}

inline double f64(const QByteArray& data, qsizetype at)
{
    const quint64 bits = field<quint64>(data, at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace XlBytes
