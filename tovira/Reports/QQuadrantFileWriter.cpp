/*
 * Exports the well responses of each plate as text files, one quadrant at a time, in a grid of 8
 * lines by 12 fields. The public calls clear the list of failures and hand over to writeQuadFiles,
 * which goes through the plates, builds the path and the rows, and passes the finished bytes to
 * the security policy for writing. A failure is noted in the list and the remaining plates are
 * still written, so the list must be looked at after a call and before the next one clears it.
 */
#include "QQuadrantFileWriter.h"

#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "SafeFileName.h"
#include "SecurityPolicy.h"

#include <QByteArray>
#include <QDebug>
#include <QIODevice>
#include <QTextStream>

// Either pointer may be null; writeQuadFiles then returns without writing and without noting a
// failure.
QQuadrantFileWriter::QQuadrantFileWriter(CTest* test, SecurityPolicy* securityPolicy, QObject* parent)
    : QObject(parent)
    , m_test(test)
    , m_securityPolicy(securityPolicy)
{
}

QList<QStringList> QQuadrantFileWriter::quadrantRows(
    const CPlateData& plate, CWellLocation::LocationType quad, QQuadrantFileWriter::Output) const
{
    const QList<CWellLocation> wells = plate.quadrantWellLocations(quad);
    QList<QStringList> rows;
    rows.reserve(8);
    for (int k = 0; k < 8; ++k) {
        QStringList fields;
        fields.reserve(12);
        // The quadrant's wells are taken in list order, 12 to a line: line k = 2 covers indexes 24
        // to 35.
        for (int i = k * 12; i < k * 12 + 12; ++i) {
            // A quadrant with fewer than 96 wells is filled up with 0.0, so the grid keeps its
            // shape.
            const double response = i < wells.size() ? plate.well(wells.at(i)).response(analyteId) : 0.0;
            fields.append(m_locale.toString(response, 'f', 6));
        }
        rows.append(fields);
    }
    return rows;
}

QString QQuadrantFileWriter::filePath(const QString& folder, const QString& filePrefix,
    const QString& plateName, CWellLocation::LocationType quad) const
{
    // Each piece goes through SafeFileName::part before joining. If that leaves them unchanged,
    // prefix "Run", plate "P1", quadrant value 2 and extension "csv" give "Run_P1_Q2.csv".
    const QString fileName = SafeFileName::part(filePrefix) + QLatin1Char('_') + SafeFileName::part(plateName)
        + QStringLiteral("_Q") + QString::number(int(quad)) + QLatin1Char('.')
        + SafeFileName::part(m_extension);
    return SafeFileName::inFolder(folder, fileName);
}

void QQuadrantFileWriter::writeAll(QUrl outputDir, QString filePrefix)
{
    // Cleared once before the loop, so that failures of all four quadrants are collected.
    m_failedFiles.clear();
    for (int quad = CWellLocation::Quadrant1; quad <= CWellLocation::Quadrant4; ++quad) {
        writeQuadFiles(outputDir, filePrefix, CWellLocation::LocationType(quad), Responses);
        writeQuadFiles(outputDir, filePrefix, CWellLocation::LocationType(quad), ResponsesAgain);
    }
}

void QQuadrantFileWriter::writeQuad(
    QUrl outputDir, QString filePrefix, CWellLocation::LocationType quad, QQuadrantFileWriter::Output output)
{
    m_failedFiles.clear();
    writeQuadFiles(outputDir, filePrefix, quad, output);
}

void QQuadrantFileWriter::writeQuadFiles(const QUrl& outputDir, const QString& filePrefix,
    CWellLocation::LocationType quad, QQuadrantFileWriter::Output output)
{
    if (!m_test || !m_securityPolicy)
        return;
    const QString folder = outputDir.toLocalFile();
    const QList<CPlateData> plates = m_test->plates()->plates();
    for (const CPlateData& plate : plates) {
        // Plates of other sizes have no further quadrants to write, so they are handled in the
        // pass for Quadrant1 and skipped in the others.
        if (plate.plateSize() != CPlateData::Plate384 && quad != CWellLocation::Quadrant1)
            continue;
        const QString path = filePath(folder, filePrefix, plate.name(), quad);
        if (path.isEmpty()) {
            qWarning().noquote() << QStringLiteral(
                "Quadrant file of plate %1 not written: no file name inside %2")
                                        .arg(plate.name(), folder);
            // With no path to report, the plate's name goes into the list; a failed write further
            // down adds the full path instead.
            m_failedFiles.append(plate.name());
            continue;
        }
        QByteArray bytes;
        // In text mode each "\n" is written as the platform's line end, which on Windows is a
        // carriage return and a line feed.
        QTextStream stream(&bytes, QIODevice::OpenMode(QIODevice::WriteOnly) | QIODevice::Text);
        const QList<QStringList> rows = quadrantRows(plate, quad, output);
        for (const QStringList& row : rows)
            stream << row.join(m_separator) << "\n";
        // The stream buffers its output, so without the flush the bytes passed on below could be
        // incomplete.
        stream.flush();
        if (!m_securityPolicy->writeFile(QUrl::fromLocalFile(path), bytes))
            m_failedFiles.append(path);
    }
}
