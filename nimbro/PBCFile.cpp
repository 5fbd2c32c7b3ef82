/*
 * Loads a whole photon-count file into memory and hands the bytes to Utils, which decodes them
 * into the caller's PBCFile. A failure to open, size, allocate or read returns before the decoder
 * runs, so a partly read file is not decoded.
 */
#include "PBCFile.h"

#include "Utils.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <limits>
#include <new>

PBCFile::~PBCFile() = default;

int readPhotonCountFile(const QString& path, PBCFile& file)
{
    file.samples.clear();
    const QByteArray name = path.toLocal8Bit();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        std::printf("%s: Failed to open file %s\n", "Nimbro", name.constData());
        return PhotonCountFileUnreadable;
    }
    const qint64 size = in.size();
    if (size < 0 || size > std::numeric_limits<qsizetype>::max()) {
        std::printf("%s: Failed to get the size of file %s\n", "Nimbro", name.constData());
        return PhotonCountFileUnreadable;
    }
    QByteArray bytes;
    try {
        // Left unfilled because the read below overwrites the whole buffer, and a short read
        // returns before it is used.
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        std::printf(
            "%s: File too large: %lld bytes of file %s\n", "Nimbro", (long long)size, name.constData());
        return PhotonCountFileUnreadable;
    }
    // An empty file skips the read and reaches the decoder as zero bytes.
    const qint64 got = size > 0 ? in.read(bytes.data(), size) : 0;
    if (got != size) {
        std::printf("%s: Read error: read %lld, bytes %lld of file %s\n", "Nimbro", (long long)size,
            (long long)(got < 0 ? 0 : got), name.constData());
        return PhotonCountFileUnreadable;
    }
    return Utils().parsePhotonCountBytes(bytes, file) ? 0 : PhotonCountFileNoMarker;
}
