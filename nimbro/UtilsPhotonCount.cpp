/*
 * Decodes big-endian photon-count bytes: finds the start marker word, then takes a 16-bit count
 * from the front of each 4-byte record behind it.
 */
#include "PBCFile.h"
#include "Utils.h"

#include <QByteArray>

#include <cstdio>

int Utils::bigEndianWord(unsigned char high, unsigned char low)
{
    return int(high) * 256 + int(low);
}

bool Utils::parsePhotonCountBytes(const QByteArray& bytes, PBCFile& file)
{
    const qsizetype size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype start = -1;
    // Steps of two bytes: a marker at an odd offset is not seen.
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        if (bigEndianWord(data[i], data[i + 1]) == 0xFFEB) {
            start = i + 2;
            break;
        }
    }
    if (start < 0) {
        file.samples.clear();
        std::printf("Failed to locate data starting val %d\n", -21);
        return false;
    }
    // The last two bytes are tail, never a record; a marker too close to the end gives none.
    const qsizetype records = size - start - 2 >= 0 ? (size - start - 2) / 4 : 0;
    // With 12 bytes after the marker, (12 - 2) / 4 gives 2 records and the rest is dropped.
    file.samples.resize(records);
    unsigned short* out = file.samples.data();
    for (qsizetype i = 0; i < records; ++i)
        out[i] = static_cast<unsigned short>(bigEndianWord(data[start + 4 * i], data[start + 4 * i + 1]));
    return true;
}
