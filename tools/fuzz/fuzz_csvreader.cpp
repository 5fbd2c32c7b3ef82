// Parses arbitrary bytes as CSV; whatever parses must come back the same after
// writing it out and reading it again.
#include "CsvReader.h"
#include "CsvStringData.h"
#include "CsvWriter.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString separator = size > 0 && data[0] % 3 == 1 ? QStringLiteral(";") : QStringLiteral(",");
    const QList<QStringList> rows = QtCSV::Reader::parse(text, separator, QStringLiteral("\""));
    (void)QtCSV::Reader::parse(text, QStringLiteral("\t"), QString());

    // A leading byte order mark inside the first field would be dropped on reading.
    if (!rows.isEmpty() && !rows.first().isEmpty() && rows.first().first().startsWith(QChar(0xFEFF)))
        return 0;
    QtCSV::StringData table;
    for (const QStringList& row : rows)
        table.addRow(row);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!QtCSV::Writer::write(buffer, table, separator, QStringLiteral("\"")))
        std::abort();
    const QList<QStringList> again
        = QtCSV::Reader::parse(QString::fromUtf8(buffer.data()), separator, QStringLiteral("\""));
    if (again != rows)
        std::abort();
    return 0;
}
