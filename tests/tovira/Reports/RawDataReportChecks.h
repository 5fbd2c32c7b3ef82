#pragma once

// Reading the raw-data blocks of a report back: a block is a header row of the reported titles
// followed by its data rows, up to the next empty row.

#include "../common/RawDataExpectations.h"
#include "IndependentReaders.h"

#include <QJsonObject>

#include <QList>
#include <QStringList>

namespace RawDataReportChecks {

// The data rows under each occurrence of the header, in file order.
inline QList<QList<QStringList>> blocks(const QList<QStringList>& rows, const QStringList& header)
{
    QList<QList<QStringList>> result;
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r) != header)
            continue;
        QList<QStringList> block;
        for (int d = r + 1; d < rows.size() && !rows.at(d).isEmpty() && !rows.at(d).join(QString()).isEmpty();
             ++d)
            block.append(rows.at(d));
        result.append(block);
    }
    return result;
}

// Noise as the RovurIRI display rule writes it (three decimals).
inline QString noiseText(const CWellLocation& well, int analyteId)
{
    return QString::number(TestDocumentFixture::rawNoise(well, analyteId), 'f', 3);
}

// The rows of a sheet as texts (numbers as the reader gives them), row by row from row 0.
inline QList<QStringList> sheetRows(const QJsonObject& dump, const QString& sheet)
{
    const auto cells = IndependentReaders::cells(dump, sheet);
    int rows = 0;
    int columns = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        rows = std::max(rows, it.key().first + 1);
        columns = std::max(columns, it.key().second + 1);
    }
    QList<QStringList> result;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            const QJsonObject cell = cells.value({ r, c });
            const QJsonValue value = cell.value(QLatin1String("v"));
            row.append(
                value.isDouble() ? QString::number(value.toDouble(), 'f', 3) : value.toVariant().toString());
        }
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        result.append(row);
    }
    return result;
}

} // namespace RawDataReportChecks
