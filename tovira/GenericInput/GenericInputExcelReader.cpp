#include "GenericInputExcelReader.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "MetadataField.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace {

// As many analytes as the program takes from any workbook (a Bio-Plex export's table).
constexpr int maxAnalyteSheets = 1000;
// The test information (sheet 1): a name and a value a row, a dozen rows in the template; room for
// notes typed beside them on thousands of rows. The instructions (sheet 0) are not read.
constexpr int cellsOfInfoSheet = 65536;
// An analyte sheet holds one value a well of the largest plate: a sheet of more cells has a used
// size no plate has.
constexpr int cellsOfAnalyteSheet = 384;

// The offset from UTC of local dates and times, as a date-time in Qt::LocalTime has it. That asks
// the C library, which reads the zone's file again each time; the system zone's transitions are
// read once instead, and only a time within two days of a transition, where the two might settle a
// skipped or repeated hour differently, is asked of the library.
class LocalOffsets
{
public:
    int offsetOf(QDate date, QTime time) const
    {
        const QDateTime asUtc(date, time, Qt::UTC);
        if (m_zone.isValid()) {
            const QTimeZone::OffsetData next = m_zone.nextTransition(asUtc.addDays(-2));
            if (!next.atUtc.isValid() || next.atUtc > asUtc.addDays(2))
                return m_zone.offsetFromUtc(asUtc);
        }
        return QDateTime(date, time, Qt::LocalTime).offsetFromUtc();
    }

private:
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

// The plate size code of an analyte sheet's used range; -1 for a range no plate has.
int plateSizeOf(const XlWorksheet& sheet)
{
    if (sheet.lastRow() == 8 && sheet.lastCol() == 12)
        return CPlateData::Plate96;
    if (sheet.lastRow() == 16 && sheet.lastCol() == 24)
        return CPlateData::Plate384;
    return -1;
}

} // namespace

GenericInputExcelReader::GenericInputExcelReader(QByteArray data)
    : m_data(std::move(data))
{
}

QString GenericInputExcelReader::notTemplateText()
{
    return QStringLiteral(
        "This workbook doesn't seem to be in the correct format. Please enter your data into the "
        "template included with this software and try again.");
}

QString GenericInputExcelReader::tooLargeText(const QString& what)
{
    return QStringLiteral("The workbook is larger than the template can be. %1").arg(what);
}

// What the reader takes of a workbook, handed to the spreadsheet layer so that a larger one is
// refused while it is read, before it costs more: the test information and one plate of the
// largest size per analyte sheet; the instructions are not read.
XlReadLimits GenericInputExcelReader::importLimits()
{
    constexpr int sheets = 2 + maxAnalyteSheets;
    constexpr qint64 cells = qint64(maxAnalyteSheets) * cellsOfAnalyteSheet + cellsOfInfoSheet;
    // The test information and the instructions share the workbook's texts with a short text
    // typed into some wells.
    constexpr int distinctTexts = 65536;
    constexpr qint64 textCharacters = qint64(512) << 10;
    XlReadLimits limits = XlReadLimits::forContent(sheets, cells, distinctTexts, textCharacters);
    limits.sheetCells = [](int index, const QString&) -> qint64 {
        return index == 0 ? 0 : index == 1 ? cellsOfInfoSheet : cellsOfAnalyteSheet;
    };
    return limits;
}

bool GenericInputExcelReader::load(CTest& test)
{
    m_errorText.clear();
    // The book lives on this stack frame, so it is released on every path out.
    XlWorkbook book(XlWorkbook::Kind::Xlsx);
    if (!book.loadRaw(m_data, importLimits())) {
        if (book.passedLimits())
            m_errorText = tooLargeText(book.errorMessage());
        return false;
    }
    const XlWorksheet* info = book.getSheet(1);
    if (book.sheetCount() < 3 || !info) {
        m_errorText = notTemplateText();
        return false;
    }
    // Every analyte sheet is checked before the test is touched.
    for (int index = 2; index < book.sheetCount(); ++index) {
        const XlWorksheet* sheet = book.getSheet(index);
        if (sheet && plateSizeOf(*sheet) < 0)
            return false;
    }

    const LocalOffsets localOffsets;
    QList<MetadataField> fields;
    for (int row = info->firstRow(); row < info->lastRow(); ++row) {
        const QString name = info->readStr(row, 0);
        if (name.isEmpty())
            continue;
        QString value = info->readStr(row, 1);
        if (value.isNull())
            value = QString(QLatin1String(""));
        if (name == QLatin1String("Executed By")) {
            test.setExecutedBy(value);
        } else if (name == QLatin1String("Executed On")) {
            bool isNumber = false;
            const double serial = info->readNum(row, 1, &isNumber);
            int year, month, day, hour, minute, second, msec;
            if (isNumber && book.dateUnpack(serial, &year, &month, &day, &hour, &minute, &second, &msec)) {
                const QDate date(year, month, day);
                const QTime time(hour, minute, second, msec);
                // The typed time is local; keep it with the offset that applied then.
                const QDateTime executedOn(date, time, Qt::OffsetFromUTC, localOffsets.offsetOf(date, time));
                test.setExecutedOn(executedOn);
                value = executedOn.toString(Qt::TextDate);
            }
        } else if (name == QLatin1String("Instrument Serial Number")) {
            test.setInstrumentSerialNumber(value);
        } else if (name == QLatin1String("Instrument Software Version")) {
            test.setInstrumentVersion(value);
        }
        fields.append(MetadataField(name, value));
    }
    test.setMetadata(fields);

    CPlates* plates = test.plates();
    CAnalytes* analytes = test.analytes();
    const int plateId = plates->addDefault();
    const QString responseLabel = test.responseLabel();
    for (int index = 2; index < book.sheetCount(); ++index) {
        const XlWorksheet* sheet = book.getSheet(index);
        if (!sheet)
            continue;
        const int analyteId = analytes->add(sheet->name());
        analytes->setOriginalName(analyteId, sheet->name());
        plates->setPlateSize(plateId, plateSizeOf(*sheet));
        for (int row = 0; row < sheet->lastRow(); ++row) {
            for (int column = 0; column < sheet->lastCol(); ++column) {
                const CWellLocation well(row, column);
                const double value = sheet->readNum(row, column);
                plates->setRunStatus(plateId, well, 1);
                plates->setResponse(plateId, well, value, analyteId);
                plates->setRawSignalValue(plateId, well, responseLabel, value, analyteId);
            }
        }
    }
    test.experiments()->addDefault();
    return true;
}
