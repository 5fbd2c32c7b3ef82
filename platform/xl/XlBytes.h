#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Little-endian fields of binary file structures; 0 for a field that would lie
// past the end of the bytes.
namespace XlBytes {

inline quint16 u16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    quint16 value;
    std::memcpy(&value, data.constData() + at, sizeof value);
    return qFromLittleEndian(value);
}

inline quint32 u32(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    quint32 value;
    std::memcpy(&value, data.constData() + at, sizeof value);
    return qFromLittleEndian(value);
}

inline double f64(const QByteArray& data, qsizetype at)
{
    quint64 bits = 0;
    if (at >= 0 && at + 8 <= data.size()) {
        std::memcpy(&bits, data.constData() + at, sizeof bits);
        bits = qFromLittleEndian(bits);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace XlBytes
