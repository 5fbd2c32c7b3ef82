#pragma once

#include "CWellLocation.h"
#include "CsvRowReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class CPlateData;
class CTest;
class XPonentCompleteness;

// Reads a batch export of the xPONENT software (CSV) into a test: analytes from the median table,
// one plate per plate number, sample groups by sample name, one experiment per plate, expected
// concentrations, dilution factors, units, bead IDs and the header block as test information.
// The export is untrusted: a bad location, an excess of plates or tables of wells that lack most of
// their values refuse the whole file. Rows are taken as they come from the file's bytes and their
// values go straight into the test; the tables the reader never reads are dropped from the bytes
// before, so reading costs little more memory than the test it makes.
class XPonentCsvReader
{
public:
    // More plates than any batch holds; a file that names more is refused.
    static constexpr int maxPlates = 200;
    // More analytes than a bead panel holds; a file whose median tables name more is refused.
    static constexpr int maxAnalytes = 1000;
    // As many experiments as the program's own files hold: each median section makes one per
    // plate, and a file whose sections would make more is refused.
    static constexpr int maxExperiments = 1000;
    // Bound of the rows a header table may take.
    static constexpr int maxTableRows = 1000;

    // Larger than the export of a full batch of the largest panels: a larger file is refused before
    // it is parsed, which bounds the values of the wells it fills (see takeValues()).
    static constexpr qint64 maxFileSize = 256 * 1024 * 1024;
    // Why such a file is refused.
    static QString tooLargeText();
    // Why a file is refused whose tables of wells would store more values than it has bytes (see
    // takeValues()).
    static QString lackingCellsText();

    // Follows the trailer that closes an export: it opens at a "-- CRC --" row, or at a "CRC32" row
    // wherever one stands, and holds every row after it up to the next section start, whatever those
    // rows say (a program that edits an export may leave "CRC1: 1234" there). Its rows belong to no
    // section.
    class Trailer
    {
    public:
        // Whether the row, which is not blank, belongs to the trailer; rows come in file order.
        bool takes(const QStringList& row);
        // Whether the rows so far end inside the trailer.
        bool isOpen() const { return m_open; }

    private:
        bool m_open = false;
    };

    // The export's rows as they come: right-trimmed, blank and trailer rows dropped, one row of
    // look-ahead and nothing else kept. Each row knows whether a blank line stood before it. A last
    // row that no line end closes was cut inside, so none of its cells can be trusted: it is
    // dropped too.
    class Rows
    {
    public:
        // Until the first rewind, every row read, blank, trailer and cut ones included, is also shown
        // to the completeness check when there is one.
        explicit Rows(QByteArrayView bytes, XPonentCompleteness* completeness = nullptr);
        bool hasNext() const { return m_hasNext; }
        const QStringList& peekNext() const { return m_next; }
        QStringList next();
        // Whether a blank line stood before the row next() returned last.
        bool lastAfterBlank() const { return m_lastAfterBlank; }
        void rewind();

    private:
        void fetch();

        QtCSV::RowReader m_reader;
        XPonentCompleteness* m_completeness = nullptr;
        Trailer m_trailer;
        QStringList m_next;
        bool m_hasNext = false;
        bool m_nextAfterBlank = false;
        bool m_lastAfterBlank = false;
    };

    // Takes the bytes over; pass them by move so that the file is not held twice, and so that load()
    // may drop the tables it never reads from them (bytes the caller holds as well are read whole).
    explicit XPonentCsvReader(QByteArray data);

    // True when the test holds at least one analyte and one plate afterwards.
    bool load(CTest& test);
    // Why the last load refused the file; empty when no reason is known.
    QString errorText() const { return m_errorText; }
    // What the user must know of a file the last load read: that it appears cut short, and which
    // sections that leaves incomplete or absent; empty when there is nothing to say.
    QString warningText() const { return m_warningText; }
    // Stores each well's values of the section as raw-signal values under the name.
    bool processRawData(Rows& rows, CTest& test, const QString& name);

    // Plate number and well of a location cell ("1(1,A1)" or "A1"); -1 and an invalid well when
    // the text names none.
    static void parseLocation(const QString& text, int* plateNumber, CWellLocation* well);
    // 0 standard curve, 1 control, 2 unknown.
    static int groupTypeOfSample(const QString& sampleName);
    // Reads the location cell of a data row; false, with a warning, when it names no well.
    static bool locateRow(const QStringList& row, int* plateNumber, CWellLocation* well);
    // A "DataType:" row, which opens the section its second cell names.
    static bool isSectionStart(const QStringList& row);

private:
    struct PlateRecord
    {
        int plateId = -1;
        CPlateData* plate = nullptr;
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

    // A value given by a row of a section, with the row's place among all rows given.
    struct Given
    {
        qint64 order = 0;
        double value = 0.0;
    };
    // Expected concentrations and dilution factors as the sections give them: each sample's last
    // value, applied once the sections are read, every replicate set filled once. Only samples that
    // wells carry are kept: values of others would go nowhere.
    struct SampleValues
    {
        qint64 rowsGiven = 0;
        // Sample name -> concentration by analyte position, up to the last given; order 0 where
        // none was.
        QHash<QString, QList<Given>> expected;
        // (plate id, sample name) -> dilution factor.
        QHash<QPair<int, QString>, Given> dilutions;
    };

    bool processMedian(Rows& rows, CTest& test);
    // False when the test would hold more than maxExperiments experiments.
    bool finishPlates(CTest& test);
    void processExpectedConcentrations(Rows& rows, SampleValues& values, qsizetype analytes) const;
    bool processUnits(Rows& rows, CTest& test) const;
    bool processDilutionFactors(Rows& rows, SampleValues& values) const;
    void applySampleValues(const SampleValues& values, CTest& test) const;
    void processHeader(QList<HeaderRow> header, CTest& test) const;
    // The plate id that the median section recorded for the plate number; -1 for none.
    int plateIdOf(int plateNumber) const;
    // Draws the values a row of a table of wells stores, one per analyte, from what the file's
    // bytes allow; false, with the reason, when they run out. A value that a row gives takes at
    // least a byte of the file, its separator, but a cell that a row lacks costs the file nothing
    // and the test as much as one it gives: so the file's bytes bound the values, which no export
    // or copy of one comes near, and reading costs time and memory in proportion to the file.
    bool takeValues(qsizetype count);

    QByteArray m_data;
    // Values the tables of wells may still store.
    qint64 m_valuesLeft = 0;
    QMap<int, PlateRecord> m_plateRecords;
    // The sample names of the median tables.
    QSet<QString> m_sampleNames;
    QString m_errorText;
    QString m_warningText;
};
