#pragma once

#include "CWellLocation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QListIterator>
#include <QMap>
#include <QString>
#include <QStringList>

class CTest;

// Reads a batch export of the xPONENT software (CSV) into a test: analytes from the median table,
// one plate per plate number, sample groups by sample name, one experiment per plate, expected
// concentrations, dilution factors, units, bead IDs and the header block as test information.
// The export is untrusted: a bad location or an excess of plates refuses the whole file.
class XPonentCsvReader
{
public:
    // More plates than any batch holds; a file that names more is refused.
    static constexpr int maxPlates = 200;
    // More analytes than a bead panel holds; a file whose median tables name more is refused.
    static constexpr int maxAnalytes = 1000;
    // Bound of the rows a header table may take.
    static constexpr int maxTableRows = 1000;

    // Larger than the export of a full batch: a larger file is refused before it is parsed, which
    // bounds the memory its cells and the wells they fill take (some forty times the file's size).
    static constexpr qint64 maxFileSize = 32 * 1024 * 1024;
    // Why such a file is refused.
    static QString tooLargeText();

    explicit XPonentCsvReader(QByteArray data);

    // True when the test holds at least one analyte and one plate afterwards.
    bool load(CTest& test);
    // Why the last load refused the file; empty when no reason is known.
    QString errorText() const { return m_errorText; }
    // Stores each well's values of the section as raw-signal values under the name.
    bool processRawData(QListIterator<QStringList>& rows, CTest& test, const QString& name) const;

    // Plate number and well of a location cell ("1(1,A1)" or "A1"); -1 and an invalid well when
    // the text names none.
    static void parseLocation(const QString& text, int* plateNumber, CWellLocation* well);
    // 0 standard curve, 1 control, 2 unknown.
    static int groupTypeOfSample(const QString& sampleName);
    // Reads the location cell of a data row; false, with a warning, when it names no well.
    static bool locateRow(const QStringList& row, int* plateNumber, CWellLocation* well);

private:
    struct PlateRecord
    {
        int plateId = -1;
        QStringList sampleNames;
        QMap<int, QList<CWellLocation>> wellsByType;
        QHash<QString, QList<CWellLocation>> wellsBySample;
    };

    // A header row, and whether a blank line of the file stood before it.
    struct HeaderRow
    {
        QStringList cells;
        bool afterBlank = false;
    };

    bool processMedian(QListIterator<QStringList>& rows, CTest& test);
    void finishPlates(CTest& test);
    void processExpectedConcentrations(QListIterator<QStringList>& rows, CTest& test) const;
    bool processUnits(QListIterator<QStringList>& rows, CTest& test) const;
    bool processDilutionFactors(QListIterator<QStringList>& rows, CTest& test) const;
    void processHeader(const QList<HeaderRow>& header, CTest& test) const;
    // The plate id that the median section recorded for the plate number; -1 for none.
    int plateIdOf(int plateNumber) const;

    QByteArray m_data;
    QMap<int, PlateRecord> m_plateRecords;
    QString m_errorText;
};
