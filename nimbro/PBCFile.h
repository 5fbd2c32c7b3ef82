#pragma once
// Photon-count file of the older instrument ("pbc"): an uninterpreted header of even length,
// the big-endian start marker FF EB at an even offset, then 4-byte records whose first two bytes
// are one bin's count (big-endian) and a short tail.

#include "NimbroGlobal.h"

#include <QList>
#include <QString>

class NIMBRO_EXPORT PBCFile
{
public:
    PBCFile() = default;
    PBCFile(const PBCFile&) = default;
    PBCFile& operator=(const PBCFile&) = default;
    virtual ~PBCFile();

    QList<unsigned short> samples; // one count per record, in file order
};

// Status of readPhotonCountFile besides 0.
enum PhotonCountFileStatus {
    PhotonCountFileUnreadable = -1, // cannot be opened or read whole
    PhotonCountFileNoMarker = -21, // no start marker: no photon counts in the file
    PhotonCountFileWrongPath = -3, // the path names no photon-count file (no ".pbc")
};

// Reads the file at path whole and decodes it into file. Failures are printed to the
// standard output and leave file's samples empty.
NIMBRO_EXPORT int readPhotonCountFile(const QString& path, PBCFile& file);
