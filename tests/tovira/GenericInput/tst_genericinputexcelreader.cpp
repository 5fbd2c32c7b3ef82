/*
 * Checks that a filled-in Excel template becomes a test with one plate, and that a workbook which
 * does not fit is refused without leaving plates, analytes or metadata behind. Helpers write the
 * template with values computed from sheet, row and column, so that the checks can work out what
 * each well must hold. The functions hand the bytes straight to the reader, except the factory's,
 * which goes through a file on disk. Crafted workbooks and the largest accepted template probe the
 * limits on sheets, cells and text.
 */
#include "../../platform/CraftedWorkbooks.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "GenericInputExcelReader.h"
#include "GenericInputFactory.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"
#include "XlZipReader.h"

#include <QTest>

namespace {

// One analyte sheet to write: its name becomes the analyte's name, and the block of rows by
// columns from cell A1 is filled with numbers. 8 by 12 is a full 96-well plate and 16 by 24 a full
// 384-well plate; other sizes serve the refusals.
struct AnalyteSheet
{
    QString name;
    int rows;
    int columns;
};

// A value no two wells or analytes share, so that a misplaced value shows.
double valueAt(int sheet, int row, int column)
{
    // Rows are 30 apart and a plate has at most 24 columns, so rows never overlap; the last well
    // of 16 by 24 adds 473.25, which stays below the 1000 between sheets. For example sheet 1, row
    // 7, column 11 gives 2000 + 210 + 11 + 0.25 = 2221.25.
    return 1000.0 * (sheet + 1) + 30.0 * row + column + 0.25;
}

// Excel serial number of 21 Nov 2019, 10:30 in the 1900 system.
constexpr double executedOnSerial = 43790.4375;

// The template filled in: the instructions, the test information (with notes on the given rows
// below its entries) and one sheet an analyte.
QByteArray templateWorkbook(const QList<AnalyteSheet>& sheets, bool withInfo = true, int noteRows = 0)
{
    XlWorkbook book;
    book.addSheet("Instructions")->writeStr(0, 0, "Type your values into the analyte sheets.");
    // Leaving out the information moves the analyte sheets up one place, so a template with one
    // analyte then has two sheets, as few as one with information and no analyte.
    if (withInfo) {
        XlWorksheet* info = book.addSheet("Test Info");
        info->writeStr(0, 0, "Executed By");
        info->writeStr(0, 1, "Ann Analyst");
        info->writeStr(1, 0, "Executed On");
        // The fraction 0.4375 of a day is 10.5 hours, hence 10:30.
        info->writeNum(1, 1, executedOnSerial);
        info->writeStr(2, 0, "Instrument Serial Number");
        info->writeStr(2, 1, "SN-0042");
        // This row has a value but no name, and row 6 has a number for a name; testInformation()
        // expects neither among the metadata. The comment in row 5 has a name but no value and is
        // expected as a field with one empty value.
        info->writeStr(3, 1, "value without a name");
        info->writeStr(4, 0, "Instrument Software Version");
        info->writeStr(4, 1, "2.1.0");
        info->writeStr(5, 0, "Comment");
        info->writeNum(6, 0, 5);
        info->writeStr(6, 1, "number as name");
        // Notes start below the seven fixed rows, so row 7 holds "Note 1" and the numbering gives
        // each note a name of its own.
        for (int row = 7; row < 7 + noteRows; ++row) {
            info->writeStr(row, 0, QStringLiteral("Note %1").arg(row - 6));
            info->writeStr(row, 1, QStringLiteral("checked"));
        }
    }
    for (int s = 0; s < sheets.size(); ++s) {
        XlWorksheet* sheet = book.addSheet(sheets.at(s).name);
        for (int row = 0; row < sheets.at(s).rows; ++row) {
            for (int column = 0; column < sheets.at(s).columns; ++column)
                sheet->writeNum(row, column, valueAt(s, row, column));
        }
    }
    // The workbook is saved to a path and read back as bytes. The file object is declared after
    // the directory and so is destroyed, and closed, before the directory is removed. A failed
    // save or open gives an empty array, which callers can check for.
    QTemporaryDir dir;
    const QString path = dir.filePath("generic.xlsx");
    if (!book.save(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each caller gets a fresh object without policy or configurations, so counts start at zero and
// nothing carries over from one test row to the next.
QSharedPointer<CTest> newTest()
{
    return QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
}

} // namespace

// Qt Test runs a function once for each row its partner ending in _data adds, and QFETCH reads the
// columns of that row by name, so name and type must match those given to addColumn.
class tst_GenericInputExcelReader : public QObject
{
    Q_OBJECT

private slots:
    void plates_data();
    void plates();
    void testInformation();
    void lastSheetSetsTheSize();
    void refused_data();
    void refused();
    void factory_data();
    void factory();
    void craftedWorkbooksRefused_data();
    void craftedWorkbooksRefused();
    void instructionsNotRead();
    void executedOnOffsets_data();
    void executedOnOffsets();
    void mostAnalytesOpen_data();
    void mostAnalytesOpen();
};

// The expected size is the plate's own code: 0 for 96 wells and 1 for 384.
void tst_GenericInputExcelReader::plates_data()
{
    QTest::addColumn<QList<AnalyteSheet>>("sheets");
    QTest::addColumn<int>("size");
    QTest::newRow("one analyte, 96") << QList<AnalyteSheet> { { "IL-6", 8, 12 } } << 0;
    QTest::newRow("two analytes, 96") << QList<AnalyteSheet> { { "IL-6", 8, 12 }, { "TNF", 8, 12 } } << 0;
    QTest::newRow("two analytes, 384") << QList<AnalyteSheet> { { "IL-6", 16, 24 }, { "TNF", 16, 24 } } << 1;
}

void tst_GenericInputExcelReader::plates()
{
    QFETCH(QList<AnalyteSheet>, sheets);
    QFETCH(int, size);
    auto test = newTest();
    GenericInputExcelReader reader(templateWorkbook(sheets));
    QVERIFY(reader.load(*test));
    QVERIFY(reader.errorText().isEmpty());

    CAnalytes* analytes = test->analytes();
    QCOMPARE(analytes->count(), sheets.size());
    // However many analyte sheets there are, they describe the same physical wells: one plate,
    // with a response for each analyte in every well, and one experiment that has no curves yet.
    QCOMPARE(test->plates()->count(), 1);
    QCOMPARE(test->experiments()->count(), 1);
    QCOMPARE(test->experiments()->at(0)->curveCount(), 0);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), size);
    for (int s = 0; s < sheets.size(); ++s) {
        // Analytes are looked up by id, not by position; idAt() gives the id of the analyte that
        // came from sheet s, so this also checks that sheet order is kept.
        const int id = analytes->idAt(s);
        QCOMPARE(analytes->byId(id)->name(), sheets.at(s).name);
        QCOMPARE(analytes->byId(id)->originalName(), sheets.at(s).name);
        for (int row = 0; row < sheets.at(s).rows; ++row) {
            for (int column = 0; column < sheets.at(s).columns; ++column) {
                const CWellData well = plate->well(CWellLocation(row, column));
                QCOMPARE(well.runStatus(), 1);
                QCOMPARE(well.response(id), valueAt(s, row, column));
                QCOMPARE(well.rawSignalValues(id).value("Response"), valueAt(s, row, column));
            }
        }
    }
}

void tst_GenericInputExcelReader::testInformation()
{
    auto test = newTest();
    GenericInputExcelReader reader(templateWorkbook({ { "IL-6", 8, 12 } }));
    QVERIFY(reader.load(*test));
    QCOMPARE(test->executedBy(), QStringLiteral("Ann Analyst"));
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("SN-0042"));
    QCOMPARE(test->instrumentVersion(), QStringLiteral("2.1.0"));

    // Serial days count from 30 Dec 1899 for dates after February 1900.
    const QDate date = QDate(1899, 12, 30).addDays(43790);
    // Equality of two QDateTime values compares the moments they stand for, so the offset is
    // compared separately below.
    const QDateTime local(date, QTime(10, 30), Qt::LocalTime);
    QCOMPARE(test->executedOn(), local);
    QCOMPARE(test->executedOn().offsetFromUtc(), local.offsetFromUtc());

    const QList<MetadataField> fields = test->metadata();
    QStringList names;
    for (const MetadataField& field : fields)
        names.append(field.name());
    // Five of the seven rows written remain, in sheet order: the row without a name and the one
    // with a number as its name are dropped.
    QCOMPARE(names,
        QStringList({ "Executed By", "Executed On", "Instrument Serial Number", "Instrument Software Version",
            "Comment" }));
    // The metadata holds the converted date as text, not the serial number typed into the cell.
    QCOMPARE(fields.at(1).values(), QStringList({ test->executedOn().toString(Qt::TextDate) }));
    QCOMPARE(fields.at(4).values(), QStringList({ QString() }));
    QCOMPARE(fields.at(4).kind(), 0);
}

// Sheets of two different valid sizes are accepted together, and the plate takes the size of the
// last one: 384 wells first and 96 after give a 96-well plate. Its last well, row 7 and column 11,
// still holds the second analyte's value.
void tst_GenericInputExcelReader::lastSheetSetsTheSize()
{
    auto test = newTest();
    GenericInputExcelReader reader(templateWorkbook({ { "IL-6", 16, 24 }, { "TNF", 8, 12 } }));
    QVERIFY(reader.load(*test));
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), 0);
    QCOMPARE(plate->well(CWellLocation(7, 11)).response(test->analytes()->idAt(1)), valueAt(1, 7, 11));
}

// An empty error means a refusal for which the reader gives no text of its own. Both workbooks of
// two sheets, one without analytes and one without test information, get the text saying that the
// file is not the template.
void tst_GenericInputExcelReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QString notTemplate = GenericInputExcelReader::notTemplateText();
    QTest::newRow("not a workbook") << QByteArray("no zip here") << QString();
    QTest::newRow("two sheets") << templateWorkbook({}) << notTemplate;
    QTest::newRow("no analyte sheet") << templateWorkbook({ { "IL-6", 8, 12 } }, false) << notTemplate;
    QTest::newRow("last row empty") << templateWorkbook({ { "IL-6", 7, 12 } }) << QString();
    QTest::newRow("last column empty") << templateWorkbook({ { "IL-6", 8, 11 } }) << QString();
    // 16 by 12 is neither plate size. The first sheet is valid here, so this row shows that an
    // analyte already accepted does not stay in the test when a later sheet fails.
    QTest::newRow("second sheet wrong size")
        << templateWorkbook({ { "IL-6", 8, 12 }, { "TNF", 16, 12 } }) << QString();
}

void tst_GenericInputExcelReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    auto test = newTest();
    GenericInputExcelReader reader(bytes);
    QVERIFY(!reader.load(*test));
    QCOMPARE(reader.errorText(), error);
    // Nothing half-built is left in the test.
    QCOMPARE(test->plates()->count(), 0);
    QCOMPARE(test->analytes()->count(), 0);
    QVERIFY(test->metadata().isEmpty());
}

// The suffix is matched whatever its case, and it counts besides the content: good bytes named
// .xls are not loaded, and no message is given.
void tst_GenericInputExcelReader::factory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    const QByteArray good = templateWorkbook({ { "IL-6", 8, 12 } });
    QTest::newRow("xlsx") << "plate.xlsx" << good << true << QString();
    QTest::newRow("upper-case suffix") << "plate.XLSX" << good << true << QString();
    QTest::newRow("xls suffix") << "plate.xls" << good << false << QString();
    QTest::newRow("two sheets") << "plate.xlsx" << templateWorkbook({}) << false
                                << GenericInputExcelReader::notTemplateText();
    QTest::newRow("garbage") << "plate.xlsx" << QByteArray("garbage") << false << QString();
}

void tst_GenericInputExcelReader::factory()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes before the factory opens the file by its path.
    file.close();

    GenericInputFactory factory;
    factory.extractResults(QUrl::fromLocalFile(file.fileName()));
    // The test pointer is read right after extractResults() returns and is null when nothing was
    // loaded.
    QCOMPARE(bool(factory.test()), loaded);
    QCOMPARE(factory.message(), message);
    if (loaded) {
        QCOMPARE(factory.test()->dataType(), QStringLiteral("Generic"));
        QCOMPARE(factory.test()->responseLabel(), QStringLiteral("Response"));
        // The imported file is remembered as the source only; the test's own file name and URL
        // stay empty, so the workbook is not taken for the place where the test is stored.
        QCOMPARE(factory.test()->sourceFileName(), file.fileName());
        QVERIFY(factory.test()->fileName().isEmpty());
        QVERIFY(factory.test()->url().isEmpty());
    }
    // A cancel given after the extraction has ended must not leave the factory marked as
    // cancelled.
    factory.cancel();
    QVERIFY(!factory.isCancelled());
}

// Workbooks made to cost far more than their size are refused as the layer reads them, with the
// layer's reason for one refused for its size and no text of the reader's own for one refused as
// damaged (the window shows its general one), and leave the test as it was. Their crafted sheet
// stands where an analyte's does.
void tst_GenericInputExcelReader::craftedWorkbooksRefused_data()
{
    using crafted::Reader;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // the layer's, with the reader's limits
    QTest::addColumn<bool>("tooLarge");
    // A plate of 16 by 24 has 384 wells, so 385 cells are the smallest number past the limit.
    QTest::newRow("cells past a plate") << crafted::xlsxManyCells(385, Reader::GenericInput)
                                        << "The sheet \"Analyte\" has too many cells: more than the 384 read "
                                           "of it (the next at row 1, column 385)"
                                        << true;
    QTest::newRow("ten million cells")
        << crafted::xlsxManyCells(10000000, Reader::GenericInput) << "too large" << true;
    QTest::newRow("sheets naming one part")
        << crafted::xlsxSheetsSharingOnePart(1000, 384) << "more than one sheet" << false;
    // The limit of 1002 sheets is 1000 analytes plus the instructions and the test information;
    // the 1000 sheets of the row before stay within it, so there the shared part itself is the
    // reason.
    QTest::newRow("sheets past the analytes")
        << crafted::xlsxSheetsSharingOnePart(1003, 384) << "too many sheets: more than 1002" << true;
    QTest::newRow("a million shared strings") << crafted::xlsxSharedStrings(1000000, 1, Reader::GenericInput)
                                              << "too many shared strings: more than 65536" << true;
    // Blanks are no values of a plate, but cells given all the same.
    QTest::newRow("formatted blanks without references")
        << crafted::xlsxCellsOfKind(300000, "<c s=\"0\" t=\"s\"/>", Reader::GenericInput)
        << "The sheet \"Analyte\" has too many cells without a reference of their own after the cell before: "
           "more than the 262144 any workbook may give"
        << true;
    // Twenty texts of 32767 characters make 655340, past the 524288 allowed, although the number
    // of texts is far below its own limit.
    QTest::newRow("long shared strings") << crafted::xlsxSharedStrings(20, 32767, Reader::GenericInput)
                                         << "more than 524288 characters of text" << true;
    QTest::newRow("nesting") << crafted::xlsxNestedElements(1000000, Reader::GenericInput) << "nested deeper"
                             << false;
    QTest::newRow("attributes") << crafted::xlsxManyAttributes(4000, 100, Reader::GenericInput)
                                << "attributes" << false;
    QTest::newRow("blanks") << crafted::xlsxBlanks(qint64(160) << 20, Reader::GenericInput) << "too large"
                            << true;
}

void tst_GenericInputExcelReader::craftedWorkbooksRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, tooLarge);
    // Each crafted file is below 1 MiB (1048576 bytes), so its refusal comes from what it expands
    // to and not from the size of the file.
    QVERIFY(bytes.size() < (1 << 20));
    XlWorkbook book;
    // The workbook is first loaded directly under the reader's own limits. This shows which limit
    // or damage stopped it, and the message is needed below to build the text expected from the
    // reader.
    QVERIFY(!book.loadRaw(bytes, GenericInputExcelReader::importLimits()));
    QVERIFY2(book.errorMessage().contains(reason), qPrintable(book.errorMessage()));
    QCOMPARE(book.passedLimits(), tooLarge);

    auto test = newTest();
    // A value set beforehand shows that a refused load does not overwrite what the test already
    // had.
    test->setExecutedBy(QStringLiteral("kept"));
    GenericInputExcelReader reader(bytes);
    QVERIFY(!reader.load(*test));
    QCOMPARE(reader.errorText(),
        tooLarge ? GenericInputExcelReader::tooLargeText(book.errorMessage()) : QString());
    QCOMPARE(test->plates()->count(), 0);
    QCOMPARE(test->analytes()->count(), 0);
    QVERIFY(test->metadata().isEmpty());
    QCOMPARE(test->executedBy(), QStringLiteral("kept"));
}

// The instructions are not read: a template whose first sheet would be refused opens.
void tst_GenericInputExcelReader::instructionsNotRead()
{
    // A good template is taken apart into its zip entries so that one part can be swapped and the
    // rest kept byte for byte.
    XlZipReader zip;
    QString error;
    QVERIFY(zip.open(templateWorkbook({ { "IL-6", 8, 12 } }), &error));
    QList<xltest::ZipEntry> parts;
    for (const QString& name : zip.names()) {
        QByteArray data;
        QVERIFY(zip.read(name, &data, &error));
        parts.append({ name, data });
    }
    XlWorkbook book;
    // The rebuilt package is loaded once unchanged, so a later failure cannot come from taking it
    // apart and putting it together, and the first sheet is confirmed to be the instructions.
    QVERIFY(book.loadRaw(xltest::buildZip(parts)));
    QCOMPARE(book.getSheet(0)->name(), QStringLiteral("Instructions"));
    bool replaced = false;
    for (xltest::ZipEntry& part : parts) {
        if (part.name == QLatin1String("xl/worksheets/sheet1.xml")) {
            part = crafted::repeatedEntry(part.name, crafted::worksheet(crafted::cellRows(10000000)));
            replaced = true;
        }
    }
    // Without this check the test would also pass if no part had the expected name, since the
    // untouched template opens anyway.
    QVERIFY(replaced);
    auto test = newTest();
    GenericInputExcelReader reader(xltest::buildZip(parts));
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    QCOMPARE(test->analytes()->count(), 1);
    QCOMPARE(test->plates()->at(0)->well(CWellLocation(7, 11)).response(test->analytes()->idAt(0)),
        valueAt(0, 7, 11));
}

// Each time given is kept with the offset from UTC that local time had then, under zones with
// summer time: in winter, in summer, in the hour skipped in spring and the hour repeated in autumn,
// and on the days next to them.
void tst_GenericInputExcelReader::executedOnOffsets_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Lord Howe Island moves its clocks by half an hour, not a whole one, and UTC has no changes
    // at all.
    for (const char* zone : { "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC" })
        QTest::newRow(zone) << QByteArray(zone);
}

void tst_GenericInputExcelReader::executedOnOffsets()
{
    QFETCH(QByteArray, zone);
    // The value is null when the variable was not set, which the restoring below tells apart from
    // an empty one.
    const QByteArray before = qgetenv("TZ");
    // Local time follows this zone until the variable is put back, so both the load and the
    // expected offsets have to be worked out before that.
    qputenv("TZ", zone);
    // Times every 30 minutes over the days of both transitions of 2020 in Europe, the United States
    // and Lord Howe Island, and some days far from them.
    QList<QDateTime> times;
    for (const QDate day : { QDate(2020, 3, 7), QDate(2020, 3, 28), QDate(2020, 4, 4), QDate(2020, 10, 3),
             QDate(2020, 10, 24), QDate(2020, 10, 31), QDate(2020, 1, 15), QDate(2020, 7, 15) }) {
        // 96 steps of 1800 seconds cover the day and the one after it. The times are built in UTC,
        // which has no gaps, so clock times that the local zone skips are included as well.
        for (int step = 0; step < 2 * 48; ++step)
            times.append(QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(step * 1800));
    }
    XlWorkbook book;
    book.addSheet("Instructions");
    XlWorksheet* info = book.addSheet("Test Info");
    for (int row = 0; row < times.size(); ++row) {
        // Every row carries the same name. The reader must keep each as a field of its own and in
        // order, giving 8 days of 96 times, 768 fields.
        info->writeStr(row, 0, "Executed On");
        // Serial days count from 30 Dec 1899.
        const double serial = QDate(1899, 12, 30).daysTo(times.at(row).date())
            + times.at(row).time().msecsSinceStartOfDay() / 86400000.0;
        // The whole part counts days and the fraction is the time of day: noon on 28 Mar 2020 is
        // 43918.5.
        info->writeNum(row, 1, serial);
    }
    XlWorksheet* sheet = book.addSheet("IL-6");
    // One full 96-well sheet is the least the reader accepts besides the information.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 12; ++column)
            sheet->writeNum(row, column, 1.0);
    }
    QTemporaryDir dir;
    QVERIFY(book.save(dir.filePath("t.xlsx")));
    QFile file(dir.filePath("t.xlsx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    auto test = newTest();
    GenericInputExcelReader reader(file.readAll());
    // The result is kept and verified after the zone is restored, because a failing QVERIFY
    // returns from the function at once.
    const bool loaded = reader.load(*test);
    QStringList expected;
    for (const QDateTime& time : std::as_const(times)) {
        // Only the offset is taken from local time; the clock time is kept as given, even when the
        // zone skips it. For Berlin the offset is 3600 seconds on 15 Jan and 7200 on 15 Jul.
        const int offset = QDateTime(time.date(), time.time(), Qt::LocalTime).offsetFromUtc();
        expected.append(
            QDateTime(time.date(), time.time(), Qt::OffsetFromUTC, offset).toString(Qt::TextDate));
    }
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    QVERIFY(loaded);
    const QList<MetadataField> fields = test->metadata();
    QCOMPARE(fields.size(), times.size());
    QStringList values;
    for (const MetadataField& field : fields)
        values.append(field.values());
    // The text of a time with a fixed offset includes that offset, so comparing the texts checks
    // date, time and offset together.
    QCOMPARE(values, expected);
}

// The most analyte sheets the reader takes open, with test information of many rows; one more
// sheet is refused as the workbook is read.
void tst_GenericInputExcelReader::mostAnalytesOpen_data()
{
    QTest::addColumn<int>("analytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("noteRows");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("1000 analytes, 384 wells, 32000 rows of information") << 1000 << 16 << 24 << 32000 << true;
    // With the two leading sheets this makes 1003, one past the limit of 1002.
    QTest::newRow("1001 analytes, 96 wells") << 1001 << 8 << 12 << 0 << false;
}

void tst_GenericInputExcelReader::mostAnalytesOpen()
{
    QFETCH(int, analytes);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, noteRows);
    QFETCH(bool, loaded);
    QList<AnalyteSheet> sheets;
    for (int a = 0; a < analytes; ++a)
        sheets.append({ QStringLiteral("A%1").arg(a + 1), rows, columns });
    const QByteArray bytes = templateWorkbook(sheets, true, noteRows);
    // An empty array would mean that writing the template failed, and the refused row could then
    // not be told from a reader's refusal until its text is compared.
    QVERIFY(!bytes.isEmpty());
    auto test = newTest();
    GenericInputExcelReader reader(bytes);
    QCOMPARE(reader.load(*test), loaded);
    if (!loaded) {
        QCOMPARE(reader.errorText(),
            GenericInputExcelReader::tooLargeText(
                QStringLiteral("The workbook has too many sheets: more than 1002")));
        QCOMPARE(test->analytes()->count(), 0);
        return;
    }
    QVERIFY(reader.errorText().isEmpty());
    QCOMPARE(test->analytes()->count(), analytes);
    // The five fields come from the fixed rows of the information sheet, the rest from the notes:
    // 32005 in all.
    QCOMPARE(test->metadata().size(), 5 + noteRows);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate384));
    // The first well of the first analyte, the last well of the last and one between stand for the
    // 384000 values. For sheet 999, row 15, column 23 the value is 1000000 + 450 + 23 + 0.25 =
    // 1000473.25.
    for (const auto& [s, row, column] :
        QList<std::tuple<int, int, int>> { { 0, 0, 0 }, { 999, 15, 23 }, { 500, 7, 12 } })
        QCOMPARE(plate->well(CWellLocation(row, column)).response(test->analytes()->idAt(s)),
            valueAt(s, row, column));
}

QTEST_MAIN(tst_GenericInputExcelReader)
#include "tst_genericinputexcelreader.moc"
