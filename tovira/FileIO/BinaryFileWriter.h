#pragma once

#include <QObject>
#include <QVariantList>

class CTest;
class QDataStream;
class QIODevice;

// Writes a test in the program's chunked binary format onto a device the caller owns.
class BinaryFileWriter : public QObject
{
    Q_OBJECT

public:
    explicit BinaryFileWriter(QIODevice* device, QObject* parent = nullptr);

    // False when the device cannot be opened or a write to it fails. Without well results (a
    // template) only the sample ids of the per-well values are stored.
    bool write(CTest* test, bool withWellResults);

private:
    QIODevice* m_device;
};
