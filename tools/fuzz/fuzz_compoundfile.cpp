// Reads the workbook stream out of arbitrary bytes taken as a compound file.
#include "XlCompoundFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (4 << 20))
        return 0;
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray stream;
    QString error;
    if (XlCompoundFile::readStream(
            file, { QStringLiteral("Workbook"), QStringLiteral("Book") }, &stream, &error)) {
        if (stream.size() > file.size())
            __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
