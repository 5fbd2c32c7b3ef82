#pragma once

#include "CWellLocation.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class CPlateData;
class CTest;
class SecurityPolicy;

// Writes the responses of a test's plates as text grids, one file per plate and quadrant: four
// 8 x 12 grids of a 384-well plate, one grid of a 96-well plate. Files are written through the
// security policy and named from the plate names, kept inside the chosen folder.
class QQuadrantFileWriter : public QObject
{
    Q_OBJECT

public:
    // Both kinds write the same grid of responses.
    enum Output { Responses = 0, ResponsesAgain = 1 };
    Q_ENUM(Output)

    // The analyte whose responses fill the grids.
    static constexpr int analyteId = 1;

    QQuadrantFileWriter(CTest* test, SecurityPolicy* securityPolicy, QObject* parent = nullptr);

    void setLocale(const QLocale& locale) { m_locale = locale; }
    void setExtension(const QString& extension) { m_extension = extension; }
    void setSeparator(const QString& separator) { m_separator = separator; }

    QList<QStringList> quadrantRows(
        const CPlateData& plate, CWellLocation::LocationType quad, QQuadrantFileWriter::Output output) const;
    // The file of one plate and quadrant inside the folder; empty when the name would leave it.
    QString filePath(const QString& folder, const QString& filePrefix, const QString& plateName,
        CWellLocation::LocationType quad) const;
    // Files that could not be written by the last writeAll or writeQuad.
    QStringList failedFiles() const { return m_failedFiles; }

public slots:
    void writeAll(QUrl outputDir, QString filePrefix);
    void writeQuad(QUrl outputDir, QString filePrefix, CWellLocation::LocationType quad,
        QQuadrantFileWriter::Output output);

private:
    void writeQuadFiles(const QUrl& outputDir, const QString& filePrefix, CWellLocation::LocationType quad,
        QQuadrantFileWriter::Output output);

    QLocale m_locale = QLocale::c();
    QString m_extension = QStringLiteral("txt");
    QString m_separator = QStringLiteral("\t");
    CTest* m_test;
    SecurityPolicy* m_securityPolicy;
    QStringList m_failedFiles;
};
