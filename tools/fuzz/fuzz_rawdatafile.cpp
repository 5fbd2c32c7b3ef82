// libFuzzer target: the instrument raw data file, header and every record.
#include "CRawDataBinaryFile.h"

#include <QBuffer>
#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    CRawDataBinaryFile file;
    if (!file.openDevice(&buffer))
        return 0;
    QStringList lines;
    file.headerLines(lines);
    QStringList texts;
    CFileWellResult record;
    while (file.readNextRecord(texts, record))
        (void)record.debugText();
    // The field-only pass over the same bytes.
    if (file.rewind()) {
        while (file.scanNextRecord(texts, record))
            (void)record.debugText();
    }
    return 0;
}
