#pragma once
// Bytes of a photon-count file of the older instrument, built for the tests: `header` bytes
// (even) without the marker, the marker FF EB, one 4-byte record per count (the count
// big-endian, then two filler bytes) and `tail` bytes.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <random>

namespace PhotonCountFile {

inline QByteArray build(const QList<unsigned short>& counts, int header, int tail, unsigned seed = 1)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes;
    bytes.reserve(header + 2 + 4 * counts.size() + tail);
    for (int i = 0; i < header; i += 2) {
        const int hi = byte(gen);
        bytes.append(char(hi == 0xFF ? 0x12 : hi)); // any pair but the marker
        bytes.append(char(byte(gen)));
    }
    bytes.append(char(0xFF));
    bytes.append(char(0xEB));
    for (unsigned short c : counts) {
        bytes.append(char(c >> 8));
        bytes.append(char(c & 0xFF));
        bytes.append(char(byte(gen)));
        bytes.append(char(byte(gen)));
    }
    for (int i = 0; i < tail; ++i)
        bytes.append(char(byte(gen)));
    return bytes;
}

// Writes bytes as path; the path, or an empty text when the file cannot be written.
inline QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace PhotonCountFile
