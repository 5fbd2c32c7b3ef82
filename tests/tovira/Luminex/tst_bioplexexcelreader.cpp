/*
 * Checks the reader of Bio-Plex Manager workbooks from raw bytes to the filled CTest. The bytes
 * come from workbooks built here, from generators of extreme files or from a stored legacy file; a
 * test hands them to a BioPlexExcelReader, loads into a fresh CTest and compares plates, analytes,
 * groups and metadata with the inputs. Refusals are checked from two sides, the exact error text
 * and a CTest without plates or analytes. Several size cases stand on either side of a bound, so a
 * changed limit shows up as a failing row.
 */
#include "../../platform/CraftedWorkbooks.h"
#include "BioPlexExcelReader.h"
#include "BioPlexExportBuilder.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "LuminexFactory.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"
#include "XlZipReader.h"

#include <QTest>

#include <functional>

namespace {

// The export layout; tests/data/bioplex/make_bioplex_xls.py writes the same one as a legacy workbook.
struct WellRow
{
    // The text of the Type column. Its first letter decides the group, and the whole text decides
    // which wells are replicates of each other.
    QString type;
    QString well;
    // One number per analyte, in column order; a shorter list leaves the remaining value cells
    // empty.
    QList<double> values;
};

// Text before the first colon becomes the name of a metadata field and the rest its value, so the
// second colon in 10:35 stays in the value.
const QStringList headerLines = { "Acquisition Date: 21-Nov-2019, 10:35 AM",
    "Reader Serial Number: LX12345678", "Plate Name: Plate 1" };
// The number in brackets is the bead id; a name without one is expected to give bead id 0.
const QStringList analyteNames = { "IL-6 (19)", "TNF-a (35)", "Unlabelled" };
// X1 stands at E1 and G1 with X2 between them, which shows that replicates are found by their text
// and not by being neighbours.
const QList<WellRow> wellRows = {
    { "S1", "A1", { 1000.5, 2000.0, 3000.0 } },
    { "S1", "A2", { 1010.5, 2010.0, 3010.0 } },
    { "S2", "B1", { 500.25, 600.0, 700.0 } },
    { "B", "C1", { 10.0, 20.0, 30.0 } },
    { "C1", "D1", { 400.0, 410.0, 420.0 } },
    { "X1", "E1", { 111.0, 222.0, 333.0 } },
    { "X2", "F1", { 11.0, 22.0, 33.0 } },
    { "X1", "G1", { 112.0, 223.0, 334.0 } },
};

using Edit = std::function<void(XlWorksheet*)>;

// The export as XLSX bytes, written by the spreadsheet layer; edit changes the sheet "FI" last.
QByteArray exportXlsx(const Edit& edit = {}, const QString& sheetName = QStringLiteral("FI"),
    const QList<WellRow>& rows = wellRows)
{
    // Rows count from 0: header lines in 0 to 2, a small first table with its own "Type" heading
    // in 4 and 5, analyte names in 6, the headings of the well table in 7 and its wells from 8 on.
    // The "Summary" sheet comes first so that "FI" has to be found by name.
    XlWorkbook book;
    book.addSheet("Summary")->writeStr(0, 0, "Bio-Plex Manager");
    XlWorksheet* fi = book.addSheet(sheetName);
    for (int row = 0; row < headerLines.size(); ++row)
        fi->writeStr(row, 0, headerLines.at(row));
    fi->writeStr(4, 0, "Type");
    fi->writeStr(4, 1, "Well");
    fi->writeStr(5, 0, "S1");
    fi->writeStr(5, 1, "A1");
    // The names sit one row above the headings, over the "FI" columns 3 to 5, which is how a value
    // column is tied to its analyte.
    for (int column = 0; column < analyteNames.size(); ++column)
        fi->writeStr(6, 3 + column, analyteNames.at(column));
    const QStringList headings = { "Type", "Well", "Description", "FI", "FI", "FI", "Std Dev" };
    for (int column = 0; column < headings.size(); ++column)
        fi->writeStr(7, column, headings.at(column));
    for (int i = 0; i < rows.size(); ++i) {
        const int row = 8 + i;
        fi->writeStr(row, 0, rows.at(i).type);
        fi->writeStr(row, 1, rows.at(i).well);
        fi->writeStr(row, 2, QStringLiteral("sample %1").arg(i));
        for (int column = 0; column < rows.at(i).values.size(); ++column)
            fi->writeNum(row, 3 + column, rows.at(i).values.at(column));
        // Fills the "Std Dev" column, which is not an "FI" column and so must not turn up as a
        // response.
        fi->writeNum(row, 6, 1.5);
    }
    // Skips one row: with the eight default wells the table fills rows 8 to 15, row 16 stays blank
    // and X9 stands in row 17, where the reader must not reach it.
    const int below = 8 + int(rows.size()) + 1;
    fi->writeStr(below, 0, "X9");
    fi->writeStr(below, 1, "H1");
    fi->writeNum(below, 3, 9.0);
    // A default Edit holds no function and tests as false. The call comes after the other writes,
    // so an edit can overwrite any cell, and before the save, so that the change reaches the
    // bytes.
    if (edit)
        edit(fi);

    // The bytes take the way over a file because the book is saved to a path. Failure gives an
    // empty array, since QVERIFY returns without a value and cannot be used here. The file is
    // declared after the directory and is thus closed before the directory is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    if (!book.save(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns an empty array when the file cannot be opened; layout() checks for that before it loads.
QByteArray legacyExport()
{
    QFile file(QStringLiteral(TOVIRA_SOURCE_DIR "/tests/data/bioplex/bioplex.xls"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new object per load, so that counts of 0 after a refusal and the exact counts after a success
// owe nothing to an earlier case.
QSharedPointer<CTest> newTest()
{
    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
    test->setDataType(QStringLiteral("Luminex"));
    return test;
}

} // namespace

// Qt Test finds the tests through the private slots: a slot named like a test with _data added
// runs first, and the test then runs once for each row it made. The names must therefore stay in
// step.
class tst_BioPlexExcelReader : public QObject
{
    Q_OBJECT

private slots:
    void groupType_data();
    void groupType();
    void layout_data();
    void layout();
    void plateSize_data();
    void plateSize();
    void refused_data();
    void refused();
    void acquisitionDate_data();
    void acquisitionDate();
    void throughFactory();
    void wellGivenTwiceKeepsItsLastRow();
    void tableLongerThanAPlate_data();
    void tableLongerThanAPlate();
    void repeatedHeadings();
    void craftedWorkbooksRefused_data();
    void craftedWorkbooksRefused();
    void otherSheetsNotRead();
    void largestExportOpens();
    void realExportsOpen_data();
    void realExportsOpen();
    void sharedTexts_data();
    void sharedTexts();
};

// 0 is the group of standards, 1 of controls and 2 of unknowns. A blank "B" counts as a standard,
// the letters are case-sensitive, and whatever is not recognised, an empty text included, falls to
// the unknowns.
void tst_BioPlexExcelReader::groupType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("group");
    QTest::newRow("S1") << "S1" << 0;
    QTest::newRow("B") << "B" << 0;
    QTest::newRow("C1") << "C1" << 1;
    QTest::newRow("X1") << "X1" << 2;
    QTest::newRow("empty") << "" << 2;
    QTest::newRow("lower case s") << "s1" << 2;
}

void tst_BioPlexExcelReader::groupType()
{
    QFETCH(QString, type);
    QFETCH(int, group);
    QCOMPARE(BioPlexExcelReader::groupTypeOfSampleType(type), group);
}

// Both formats go through the same checks, so the stored legacy workbook must hold the same names,
// wells and values as the constants above. Whoever changes those has to renew that file too.
void tst_BioPlexExcelReader::layout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << exportXlsx() << true;
    QTest::newRow("xls") << legacyExport() << false;
}

void tst_BioPlexExcelReader::layout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xlsx);
    QVERIFY(!bytes.isEmpty());
    auto test = newTest();
    BioPlexExcelReader reader(bytes, xlsx);
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    QVERIFY(reader.errorText().isEmpty());

    CAnalytes* analytes = test->analytes();
    QCOMPARE(analytes->names(), analyteNames);
    // Taken from the brackets in the names: "IL-6 (19)" gives 19, and "Unlabelled" gives 0.
    const QList<int> beadIds = { 19, 35, 0 };
    for (int n = 0; n < analyteNames.size(); ++n) {
        QCOMPARE(analytes->byId(analytes->idAt(n))->originalName(), analyteNames.at(n));
        QCOMPARE(analytes->byId(analytes->idAt(n))->beadId(), beadIds.at(n));
    }

    QCOMPARE(test->plates()->count(), 1);
    QCOMPARE(test->experiments()->count(), 1);
    // Loading an export makes the one experiment but no curves in it.
    QCOMPARE(test->experiments()->at(0)->curveCount(), 0);
    const CPlateData* plate = test->plates()->at(0);
    // Size 0 is the 96-well plate: the wells used end at row G and column 2.
    QCOMPARE(plate->plateSize(), 0);
    for (const WellRow& row : wellRows) {
        const CWellData well = plate->well(CWellLocation(row.well));
        QCOMPARE(well.runStatus(), 1);
        for (int n = 0; n < row.values.size(); ++n) {
            // Responses are keyed by analyte id, not by position, so idAt(n) translates first. The
            // same number is expected twice, as the response and as the raw signal "MFI".
            QCOMPARE(well.response(analytes->idAt(n)), row.values.at(n));
            QCOMPARE(well.rawSignalValues(analytes->idAt(n)).value("MFI"), row.values.at(n));
        }
        // The "Description" column holds "sample 0" and so on, yet it is not taken over as the
        // sample id.
        QVERIFY(well.sampleId().isEmpty());
    }
    // The table ends at the blank row: H1 below it is not read.
    QCOMPARE(plate->well(CWellLocation("H1")).runStatus(), 0);

    // S1, S2 and B are the standards, C1 the control, X1 and X2 the unknowns.
    const QString standard = plate->well(CWellLocation("A1")).group().name();
    QCOMPARE(plate->well(CWellLocation("A1")).group().type(), 0);
    QCOMPARE(plate->well(CWellLocation("C1")).group().name(), standard);
    QCOMPARE(plate->well(CWellLocation("B1")).group().name(), standard);
    QCOMPARE(plate->well(CWellLocation("D1")).group().type(), 1);
    QCOMPARE(plate->well(CWellLocation("E1")).group().type(), 2);
    QCOMPARE(
        plate->well(CWellLocation("F1")).group().name(), plate->well(CWellLocation("E1")).group().name());
    // One group per kind, however many type texts it covers: S1, S2 and B share one, C1 has its
    // own, X1 and X2 share the third.
    QCOMPARE(plate->groups().size(), 3);
    // Replicate groups by type text in order of first appearance.
    const QList<QPair<QString, int>> replicates = { { "A1", 1 }, { "A2", 1 }, { "B1", 2 }, { "C1", 3 },
        { "D1", 4 }, { "E1", 5 }, { "F1", 6 }, { "G1", 5 } };
    // Numbers start at 1 and a known text gets its old number back: S1 is 1, S2 2, B 3, C1 4, X1
    // 5, X2 6, and the X1 at G1 returns to 5.
    for (const auto& [well, number] : replicates)
        QCOMPARE(plate->well(CWellLocation(well)).replicateGroup(), number);

    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("LX12345678"));
    QCOMPARE(test->executedOn(), QDateTime(QDate(2019, 11, 21), QTime(10, 35)));
    const QList<MetadataField> fields = test->metadata();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0).name(), QStringLiteral("Acquisition Date"));
    // The blank after the colon belongs to the value, as the leading space here shows; the serial
    // number above is expected without it.
    QCOMPARE(fields.at(0).values(), QStringList({ " 21-Nov-2019, 10:35 AM" }));
    QCOMPARE(fields.at(2).name(), QStringLiteral("Plate Name"));
    QCOMPARE(fields.at(2).values(), QStringList({ " Plate 1" }));
}

// A 96-well plate ends at row H and column 12. One well outside it in either direction, I1 or A13,
// makes the plate a 384-well one, size 1.
void tst_BioPlexExcelReader::plateSize_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<int>("size");
    QTest::newRow("H12") << "H12" << 0;
    QTest::newRow("I1") << "I1" << 1;
    QTest::newRow("A13") << "A13" << 1;
    QTest::newRow("P24") << "P24" << 1;
}

void tst_BioPlexExcelReader::plateSize()
{
    QFETCH(QString, well);
    QFETCH(int, size);
    QList<WellRow> rows = wellRows;
    // Replaces G1 in the last row, whose first value is 112.0; the check at the end looks for that
    // value under the new name.
    rows.last().well = well;
    auto test = newTest();
    BioPlexExcelReader reader(exportXlsx({}, "FI", rows), true);
    QVERIFY(reader.load(*test));
    QCOMPARE(test->plates()->at(0)->plateSize(), size);
    QCOMPARE(test->plates()->at(0)->well(CWellLocation(well)).response(test->analytes()->idAt(0)), 112.0);
}

// Rows that fail at different depths: bytes that are no workbook or are of the other format, a
// missing sheet, a table whose headings do not fit, and a well name that is none. All of them are
// expected to end in the same text.
void tst_BioPlexExcelReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xlsx");

    QTest::newRow("not a workbook") << QByteArray("plain text") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("legacy bytes as xlsx") << legacyExport() << true;
    QTest::newRow("xlsx bytes as legacy") << exportXlsx() << false;
    // Sheet names are matched with their case: "fi" is not "FI".
    QTest::newRow("sheet named fi") << exportXlsx({}, "fi") << true;
    // Overwrites the heading in row 7, so that the "Type" in row 4 is the one left; a single such
    // row is not enough to find the well table.
    QTest::newRow("one Type row") << exportXlsx([](XlWorksheet* s) { s->writeStr(7, 0, "Kind"); }) << true;
    // Row 8 is the first row of wells; its type S1 gives way to a third "Type".
    QTest::newRow("Type row after the heading")
        << exportXlsx([](XlWorksheet* s) { s->writeStr(8, 0, "Type"); }) << true;
    // Two "Type" rows as required, but the sheet stops at the second, with no rows of wells below
    // it. The lambda is called on the spot and yields the bytes for this row.
    QTest::newRow("sheet ends at the heading") << [] {
        XlWorkbook book;
        XlWorksheet* fi = book.addSheet("FI");
        fi->writeStr(0, 0, "Type");
        fi->writeStr(1, 0, "Type");
        QTemporaryDir dir;
        book.save(dir.filePath("x.xlsx"));
        QFile file(dir.filePath("x.xlsx"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }() << true;
    // Row 10 is the third well of the table. The rows here leave the range A to P and 1 to 24: Z99
    // by its letter and number, A25 by one column, A0 below the first column. One bad name refuses
    // the whole workbook, not just its row.
    QTest::newRow("well Z99") << exportXlsx([](XlWorksheet* s) { s->writeStr(10, 1, "Z99"); }) << true;
    QTest::newRow("well A25") << exportXlsx([](XlWorksheet* s) { s->writeStr(10, 1, "A25"); }) << true;
    QTest::newRow("well A0") << exportXlsx([](XlWorksheet* s) { s->writeStr(10, 1, "A0"); }) << true;
    QTest::newRow("well as a number") << exportXlsx([](XlWorksheet* s) { s->writeNum(10, 1, 7); }) << true;
}

void tst_BioPlexExcelReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xlsx);
    auto test = newTest();
    BioPlexExcelReader reader(bytes, xlsx);
    // Some of these inputs fail only after header lines or good wells have come by, so a reader
    // that filled the test as it went would leave traces for the checks below.
    QVERIFY(!reader.load(*test));
    QCOMPARE(reader.errorText(), BioPlexExcelReader::refusedText());
    // Nothing half-built is left in the test.
    QCOMPARE(test->plates()->count(), 0);
    QCOMPARE(test->analytes()->count(), 0);
    QCOMPARE(test->experiments()->count(), 0);
    QVERIFY(test->metadata().isEmpty());
    QVERIFY(!test->executedOn().isValid());
}

// A date that cannot be read is no reason for refusal: the export loads and executedOn() stays
// invalid. The first row covers a day of one digit and the turn from 1 PM to hour 13; the last
// shows that the key is matched with its case.
void tst_BioPlexExcelReader::acquisitionDate_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("afternoon") << "Acquisition Date: 3-Feb-2020, 1:05 PM"
                               << QDateTime(QDate(2020, 2, 3), QTime(13, 5));
    QTest::newRow("other format") << "Acquisition Date: 2020-02-03 13:05" << QDateTime();
    QTest::newRow("other key") << "Acquisition date: 3-Feb-2020, 1:05 PM" << QDateTime();
}

void tst_BioPlexExcelReader::acquisitionDate()
{
    QFETCH(QString, line);
    QFETCH(QDateTime, time);
    auto test = newTest();
    // The edit replaces the first header line; the lambda holds its own copy of the text.
    BioPlexExcelReader reader(exportXlsx([line](XlWorksheet* s) { s->writeStr(0, 0, line); }), true);
    QVERIFY(reader.load(*test));
    QCOMPARE(test->executedOn(), time);
}

void tst_BioPlexExcelReader::throughFactory()
{
    QTemporaryDir dir;
    // The upper-case extension is deliberate input: the factory has to accept export.XLSX as well
    // as export.xls.
    for (const auto& [name, bytes] : QList<QPair<QString, QByteArray>> {
             { "export.XLSX", exportXlsx() }, { "export.xls", legacyExport() } }) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered, so the factory, which opens the file by its
        // path, finds it whole.
        file.close();
        LuminexFactory factory;
        factory.extractResults(QUrl::fromLocalFile(file.fileName()));
        // Checked first, because the lines below go through the pointer.
        QVERIFY2(factory.test(), qPrintable(name));
        QCOMPARE(factory.test()->responseLabel(), QStringLiteral("MFI"));
        QCOMPARE(factory.test()->sourceFileName(), file.fileName());
        QVERIFY(factory.message().isEmpty());
    }
}

// A well given twice keeps its last row, as if the earlier row were not in the table: its values,
// its sample type and the numbering of the types all come from the later row.
void tst_BioPlexExcelReader::wellGivenTwiceKeepsItsLastRow()
{
    const QList<WellRow> rows = {
        { "X1", "A1", { 1.0, 2.0, 3.0 } },
        { "S1", "B1", { 4.0, 5.0, 6.0 } },
        { "C1", "C1", { 7.0, 8.0, 9.0 } },
        { "S1", "A1", { 10.0, 11.0, 12.0 } },
    };
    auto test = newTest();
    // The spy has to be attached before load() to count the notices sent while the plate is
    // filled.
    QSignalSpy notices(test->plates(), &CTestDataManager::dataChanged);
    BioPlexExcelReader reader(exportXlsx({}, QStringLiteral("FI"), rows), true);
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    // The plate's size and its two groups are announced; its wells are not.
    QVERIFY2(notices.count() <= 3, qPrintable(QString::number(notices.count())));

    const CPlateData* plate = test->plates()->at(0);
    const QList<int> analytes = test->analytes()->ids();
    const CWellData a1 = plate->well(CWellLocation("A1"));
    for (int n = 0; n < analytes.size(); ++n) {
        // The values of the later row, 10, 11 and 12; the earlier row would give 1, 2 and 3.
        QCOMPARE(a1.response(analytes.at(n)), 10.0 + n);
        QCOMPARE(a1.rawSignalValues(analytes.at(n)).value("MFI"), 10.0 + n);
    }
    QCOMPARE(a1.group().type(), int(CGroupData::Standard));
    QCOMPARE(a1.group().name(), plate->well(CWellLocation("B1")).group().name());
    // Standards and controls. A third group would mean that the dropped X1 row had still made one
    // for the unknowns.
    QCOMPARE(plate->groups().size(), 2);
    // S1 is the first type text left, C1 the second; X1 is gone with its row.
    QCOMPARE(a1.replicateGroup(), 1);
    QCOMPARE(plate->well(CWellLocation("B1")).replicateGroup(), 1);
    QCOMPARE(plate->well(CWellLocation("C1")).replicateGroup(), 2);
}

// A plate holds 384 wells: a longer well table is refused before the test is touched.
void tst_BioPlexExcelReader::tableLongerThanAPlate_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("384 rows") << 384 << true;
    QTest::newRow("385 rows") << 385 << false;
}

// Values are the row numbers, so a well tells which row it was read from.
void tst_BioPlexExcelReader::tableLongerThanAPlate()
{
    QFETCH(int, rows);
    QFETCH(bool, loaded);
    QList<WellRow> table;
    for (int r = 0; r < rows; ++r) {
        // Row 384 starts again at A1. The table of 385 rows therefore names only 384 different
        // wells, and is still refused: the bound counts rows, not wells.
        const int w = r % 384;
        table.append({ "X1", QChar(char('A' + w / 24)) + QString::number(w % 24 + 1), { double(r) } });
    }
    auto test = newTest();
    BioPlexExcelReader reader(exportXlsx({}, QStringLiteral("FI"), table), true);
    QCOMPARE(reader.load(*test), loaded);
    if (loaded) {
        QCOMPARE(test->plates()->at(0)->plateSize(), int(CPlateData::Plate384));
        // P24 is the well of w = 15 * 24 + 23 = 383, the last row, and so reads 383.
        QCOMPARE(
            test->plates()->at(0)->well(CWellLocation("P24")).response(test->analytes()->idAt(0)), 383.0);
    } else {
        QCOMPARE(reader.errorText(),
            BioPlexExcelReader::tooLargeText(
                QStringLiteral("Its well table has more than 384 rows, the wells of the largest plate.")));
        QCOMPARE(test->plates()->count(), 0);
        QCOMPARE(test->analytes()->count(), 0);
    }
}

// A row reads its values from the "FI" columns of the analytes there are, in order, and its type
// from the last "Type" column; every "Well" column must name a well, the last one counts.
void tst_BioPlexExcelReader::repeatedHeadings()
{
    // Three columns are added behind "Std Dev": a fourth "FI" with no analyte above it, a second
    // "Type" and a second "Well".
    auto test = newTest();
    BioPlexExcelReader reader(exportXlsx([](XlWorksheet* s) {
        s->writeStr(7, 7, "FI");
        s->writeStr(7, 8, "Type");
        s->writeStr(7, 9, "Well");
        for (int i = 0; i < wellRows.size(); ++i) {
            // A value that would show at once if the spare "FI" column were read in place of one
            // of the three real ones.
            s->writeNum(8 + i, 7, -1.0);
            // Turns all rows into controls of one text, which gives one group and one replicate
            // number instead of the three groups of the first "Type" column.
            s->writeStr(8 + i, 8, "C7");
            // Row J lies beyond H, so the plate size also shows that the second "Well" column
            // decides.
            s->writeStr(8 + i, 9, QStringLiteral("J%1").arg(i + 1));
        }
    }),
        true);
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate384));
    QCOMPARE(plate->groups().size(), 1);
    for (int i = 0; i < wellRows.size(); ++i) {
        const CWellData well = plate->well(CWellLocation(QStringLiteral("J%1").arg(i + 1)));
        QCOMPARE(well.group().type(), int(CGroupData::Control));
        QCOMPARE(well.replicateGroup(), 1);
        for (int n = 0; n < analyteNames.size(); ++n)
            QCOMPARE(well.response(test->analytes()->idAt(n)), wellRows.at(i).values.at(n));
    }
    // A1 is named in the first "Well" column, which has been overruled, so that well stays without
    // data.
    QCOMPARE(plate->well(CWellLocation("A1")).runStatus(), 0);
}

// Workbooks made to cost far more than their size are refused as the layer reads them, with the
// reader's text (and, for a workbook refused for its size, the line that says so and what passed
// the bound), and leave the test as it was. Their crafted sheets are named "FI", so that the reader
// reads them.
void tst_BioPlexExcelReader::craftedWorkbooksRefused_data()
{
    using crafted::Reader;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QString>("reason"); // the layer's, with the reader's limits
    QTest::addColumn<bool>("tooLarge");
    // More cells without a reference of their own than any workbook gives.
    QTest::newRow("cells without references")
        << crafted::xlsxManyCells(450000, Reader::BioPlex) << true
        << "The sheet \"FI\" has too many cells without a reference of their own after the cell before: more "
           "than the 262144 any workbook may give"
        << true;
    QTest::newRow("ten million cells")
        << crafted::xlsxManyCells(10000000, Reader::BioPlex) << true << "too large" << true;
    // 128 sheets are within the bound of 256, so the shared part itself is the reason and the
    // refusal is not one of size. With 1024 sheets the count is passed and the size text is
    // expected instead.
    QTest::newRow("sheets naming one part") << crafted::xlsxSheetsSharingOnePart(128, 1000, Reader::BioPlex)
                                            << true << "more than one sheet" << false;
    QTest::newRow("1024 sheets naming one part")
        << crafted::xlsxSheetsSharingOnePart(1024, 100000, Reader::BioPlex) << true
        << "too many sheets: more than 256" << true;
    // 70000 texts pass the bound of 65536. A million of them are stopped by another bound, the one
    // on how far a file of that size may inflate, hence the different reason in the next row.
    QTest::newRow("shared strings past the texts of an export")
        << crafted::xlsxSharedStrings(70000, 1, Reader::BioPlex) << true
        << "too many shared strings: more than 65536" << true;
    QTest::newRow("a million shared strings") << crafted::xlsxSharedStrings(1000000, 1, Reader::BioPlex)
                                              << true << "inflate to for a file of" << true;
    // Few texts, but 20 * 32767 = 655340 characters, above the 524288 allowed.
    QTest::newRow("long shared strings") << crafted::xlsxSharedStrings(20, 32767, Reader::BioPlex) << true
                                         << "more than 524288 characters of text" << true;
    QTest::newRow("many long shared strings")
        << crafted::xlsxSharedStrings(1000, 32767, Reader::BioPlex) << true << "too large" << true;
    // Deep nesting and too many attributes are refused as malformed input, without the line about
    // size, so tooLarge is false for both.
    QTest::newRow("nesting") << crafted::xlsxNestedElements(1000000, Reader::BioPlex) << true
                             << "nested deeper" << false;
    QTest::newRow("attributes") << crafted::xlsxManyAttributes(4000, 100, Reader::BioPlex) << true
                                << "attributes" << false;
    QTest::newRow("blanks") << crafted::xlsxBlanks(qint64(160) << 20, Reader::BioPlex) << true << "too large"
                            << true;
    // The same kind of content in two amounts, each stopped by a different bound; the reason tells
    // which one has to act.
    QTest::newRow("empty elements") << crafted::xlsxEmptyElements(qint64(4) << 20, Reader::BioPlex) << true
                                    << "compressed bytes may carry, each attribute past" << true;
    QTest::newRow("many empty elements") << crafted::xlsxEmptyElements(qint64(16) << 20, Reader::BioPlex)
                                         << true << "inflate to for a file of" << true;
    QTest::newRow("formatted blanks without references")
        << crafted::xlsxCellsOfKind(450000, "<c s=\"0\"/>", Reader::BioPlex) << true
        << "cells without a reference of their own" << true;
    QTest::newRow("legacy sheets at one place") << crafted::xlsSheetsAtOneOffset(128, 50000, Reader::BioPlex)
                                                << false << "begin at one place" << false;
    QTest::newRow("legacy sheets inside each other") << crafted::xlsNestedSheets(128, 200000, Reader::BioPlex)
                                                     << false << "runs into the sheet after it" << false;
    QTest::newRow("1024 legacy sheets at one place")
        << crafted::xlsSheetsAtOneOffset(1024, 50000, Reader::BioPlex) << false << "too many sheets" << true;
    // A legacy sheet holds 256 columns.
    QTest::newRow("legacy cells past the largest table")
        << crafted::xlsSheetsAtOneOffset(1, (384 + 64) * 256 + 1, Reader::BioPlex) << false
        << "The sheet \"FI\" has too many cells: more than the 114688 read of it" << true;
}

void tst_BioPlexExcelReader::craftedWorkbooksRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xlsx);
    QFETCH(QString, reason);
    QFETCH(bool, tooLarge);
    // The files must stay under one mebibyte, or they would no longer show that small input can
    // ask for much work.
    QVERIFY(bytes.size() < (1 << 20));
    XlWorkbook book(xlsx ? XlWorkbook::Kind::Xlsx : XlWorkbook::Kind::Xls);
    // The layer is run first with the limits the reader itself hands over, to learn its message;
    // the reader is then expected to pass that message on.
    QVERIFY(!book.loadRaw(bytes, BioPlexExcelReader::importLimits(xlsx)));
    QVERIFY2(book.errorMessage().contains(reason), qPrintable(book.errorMessage()));
    QCOMPARE(book.passedLimits(), tooLarge);

    auto test = newTest();
    // A marker that must survive the refusal; an empty serial number could not show whether it had
    // been overwritten.
    test->setInstrumentSerialNumber(QStringLiteral("kept"));
    BioPlexExcelReader reader(bytes, xlsx);
    QVERIFY(!reader.load(*test));
    QCOMPARE(reader.errorText(),
        tooLarge ? BioPlexExcelReader::tooLargeText(book.errorMessage()) : BioPlexExcelReader::refusedText());
    if (tooLarge) {
        const QStringList lines = reader.errorText().split(QLatin1Char('\n'));
        // Two lines exactly: the general refusal, then the one that names the passed bound. This
        // also requires that neither text holds a line break of its own.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), BioPlexExcelReader::refusedText());
        QVERIFY(lines.at(1).startsWith(QStringLiteral("The workbook is larger than an export can be.")));
    }
    QCOMPARE(test->plates()->count(), 0);
    QCOMPARE(test->analytes()->count(), 0);
    QVERIFY(test->metadata().isEmpty());
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("kept"));
}

// Sheets of other names are not read: however large, they cost nothing and pass no bound.
void tst_BioPlexExcelReader::otherSheetsNotRead()
{
    // Called without a Reader argument the generators name their sheet "Data". The same amounts of
    // content are refused in craftedWorkbooksRefused() when the sheet is "FI".
    for (const QByteArray& bytes : { crafted::xlsxManyCells(10000000), crafted::xlsxBlanks(qint64(160) << 20),
             crafted::xlsxNestedElements(1000000) }) {
        XlWorkbook book;
        QVERIFY2(book.loadRaw(bytes, BioPlexExcelReader::importLimits()), qPrintable(book.errorMessage()));
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.getSheet(0)->name(), QStringLiteral("Data"));
        // The sheet is listed but none of its cells were taken in.
        QCOMPARE(book.getSheet(0)->cellCount(), 0);
        auto test = newTest();
        BioPlexExcelReader reader(bytes, true);
        QVERIFY(!reader.load(*test));
        // The refusal is for the missing "FI" sheet, so it is the plain text without the line
        // about size.
        QCOMPARE(reader.errorText(), BioPlexExcelReader::refusedText());
    }
    XlWorkbook legacy(XlWorkbook::Kind::Xls);
    // 160000 cells are more than the 114688 read of a legacy "FI" sheet, so this would fail if the
    // name were not looked at first.
    QVERIFY(
        legacy.loadRaw(crafted::xlsSheetsAtOneOffset(1, 160000), BioPlexExcelReader::importLimits(false)));
    QCOMPARE(legacy.getSheet(0)->cellCount(), 0);
}

// The widest export the reader takes: 1000 analytes over the 384 wells of a plate, with the header
// lines and the columns beside the values; the limits handed to the layer let it through.
void tst_BioPlexExcelReader::largestExportOpens()
{
    constexpr int analytes = 1000;
    XlWorkbook book;
    XlWorksheet* fi = book.addSheet("FI");
    for (int row = 0; row < headerLines.size(); ++row)
        fi->writeStr(row, 0, headerLines.at(row));
    // The small first table is needed here too, as the reader refuses a sheet with a single "Type"
    // row.
    fi->writeStr(4, 0, "Type");
    fi->writeStr(5, 0, "S1");
    const QStringList headings = { "Type", "Well", "Description" };
    for (int column = 0; column < headings.size(); ++column)
        fi->writeStr(7, column, headings.at(column));
    for (int a = 0; a < analytes; ++a) {
        fi->writeStr(6, 3 + a, QStringLiteral("Analyte %1 (%2)").arg(a + 1).arg(a + 10));
        fi->writeStr(7, 3 + a, "FI");
    }
    for (int w = 0; w < 384; ++w) {
        const int row = 8 + w;
        fi->writeStr(row, 0, w % 2 ? "X1" : "S1");
        fi->writeStr(row, 1, QChar(char('A' + w / 24)) + QString::number(w % 24 + 1));
        fi->writeStr(row, 2, QStringLiteral("sample %1").arg(w));
        // 0.5 * w stays at or below 191.5, under the step of 1000 between analytes, so no two
        // cells hold the same number and a shifted row or column would be seen.
        for (int a = 0; a < analytes; ++a)
            fi->writeNum(row, 3 + a, 0.5 * w + 1000.0 * a);
    }
    QTemporaryDir dir;
    QVERIFY(book.save(dir.filePath("largest.xlsx")));
    QFile file(dir.filePath("largest.xlsx"));
    QVERIFY(file.open(QIODevice::ReadOnly));

    auto test = newTest();
    BioPlexExcelReader reader(file.readAll(), true);
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    QCOMPARE(test->analytes()->count(), analytes);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate384));
    // H13 is w = 7 * 24 + 12 = 180, and with analyte 500 it reads 90 + 500000 = 500090. The other
    // two are the first and the last cell of the table.
    for (const auto& [well, w, a] : QList<std::tuple<QString, int, int>> {
             { "A1", 0, 0 }, { "P24", 383, 999 }, { "H13", 7 * 24 + 12, 500 } })
        QCOMPARE(plate->well(CWellLocation(well)).response(test->analytes()->idAt(a)), 0.5 * w + 1000.0 * a);
}

// Exports as Bio-Plex Manager writes them, at the sizes a run reaches: 384 wells of 100 analytes
// with six columns each on three sheets, and of the 500 analytes a reader tells apart, whose rows
// run to 3,003 columns; the reader reads "FI" alone, wherever it stands. An export whose every
// value is one text deflates to less than 3 bytes a cell, and opens as well.
void tst_BioPlexExcelReader::realExportsOpen_data()
{
    QTest::addColumn<int>("analytes");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QString>("everyValue"); // empty: numbers
    // A sheet row holds 3 + 6 * analytes cells: 603 for 100 analytes and 3003 for 500. "FI - Bkgd"
    // begins like the wanted name and must not be taken for it.
    const QStringList threeSheets = { "FI", "FI - Bkgd", "Conc" };
    QTest::newRow("384 wells x 100 analytes x 6 columns, 3 sheets")
        << 100 << threeSheets << true << QString();
    QTest::newRow("384 wells x 100 analytes x 6 columns, FI last")
        << 100 << QStringList { "Summary", "FI - Bkgd", "FI" } << true << QString();
    QTest::newRow("384 wells x 500 analytes x 6 columns, 3 sheets")
        << 500 << threeSheets << true << QString();
    QTest::newRow("384 wells x 100 analytes x 6 columns, every value OOR <")
        << 100 << threeSheets << true << QStringLiteral("OOR <");
    // A legacy sheet's 256 columns hold 42 analytes of six columns.
    QTest::newRow("legacy, 384 wells x 42 analytes x 6 columns, 3 sheets")
        << 42 << threeSheets << false << QString();
}

void tst_BioPlexExcelReader::realExportsOpen()
{
    QFETCH(int, analytes);
    QFETCH(QStringList, sheets);
    QFETCH(bool, xlsx);
    QFETCH(QString, everyValue);
    using namespace bioplexexport;
    // Four arguments pick the builder of bioplexexport, not the function of the same name at the
    // top of this file, which takes at most three.
    const QByteArray bytes
        = xlsx ? exportXlsx(384, analytes, sheets, everyValue) : exportXls(384, analytes, sheets);
    if (!everyValue.isEmpty()) {
        // The export is as compressed as one of a table of one text gets.
        XlZipReader zip;
        QString error;
        QVERIFY(zip.open(bytes, &error));
        // With 100 analytes that is 384 * 603 = 231552 cells, so the sheet must pack into fewer
        // than 694656 bytes. If it did not, the case would no longer test the bound on
        // compression.
        const qint64 cells = qint64(384) * (3 + 6 * analytes);
        QVERIFY2(zip.compressedSize(QStringLiteral("xl/worksheets/sheet1.xml")) < 3 * cells,
            qPrintable(QString::number(zip.compressedSize(QStringLiteral("xl/worksheets/sheet1.xml")))));
    }
    auto test = newTest();
    BioPlexExcelReader reader(bytes, xlsx);
    QVERIFY2(reader.load(*test), qPrintable(reader.errorText()));
    QCOMPARE(test->analytes()->count(), analytes);
    // The expected numbers depend on where "FI" stands among the sheets: 0 in most rows, 2 where
    // it comes last.
    const int fi = int(sheets.indexOf(QStringLiteral("FI")));
    for (const int a : { 0, analytes / 2, analytes - 1 }) {
        const CAnalyteData* analyte = test->analytes()->byId(test->analytes()->idAt(a));
        QCOMPARE(analyte->name(), analyteName(a));
        QCOMPARE(analyte->beadId(), a + 12);
    }
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate384));
    for (const int w : { 0, 17, 200, 383 }) {
        const CWellData well = plate->well(CWellLocation(wellName(w)));
        QCOMPARE(well.runStatus(), 1);
        for (const int a : { 0, analytes / 2, analytes - 1 }) {
            const int id = test->analytes()->idAt(a);
            // A text where a value stands reads as 0.
            const double expected = everyValue.isEmpty() ? value(fi, w, a, 0) : 0.0;
            QCOMPARE(well.response(id), expected);
            QCOMPARE(well.rawSignalValues(id).value("MFI"), expected);
        }
    }
    // S1..S8 and B are standards, C1 and C2 controls, the rest unknowns; replicate groups follow
    // the type texts in order of first appearance.
    QCOMPARE(plate->well(CWellLocation("A1")).group().type(), int(CGroupData::Standard));
    QCOMPARE(plate->well(CWellLocation(wellName(16))).group().type(), int(CGroupData::Standard));
    QCOMPARE(plate->well(CWellLocation(wellName(18))).group().type(), int(CGroupData::Control));
    QCOMPARE(plate->well(CWellLocation(wellName(22))).group().type(), int(CGroupData::Unknown));
    // The eight S texts, B and the two C texts take the numbers 1 to 11, so the first unknown text
    // gets 12.
    QCOMPARE(plate->well(CWellLocation(wellName(23))).replicateGroup(), 12);
    // The qualified name is required: with the using directive in force, plain headerLines could
    // also mean the list at the top of this file.
    QCOMPARE(test->metadata().size(), bioplexexport::headerLines().size());
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("LX12345678"));
    QCOMPARE(test->executedOn(), QDateTime(QDate(2019, 11, 21), QTime(10, 35)));
}

// Texts that many cells name: the workbook stores them once, and the reader keeps them once, or
// refuses them when the copies it would keep are more than an export holds.
void tst_BioPlexExcelReader::sharedTexts_data()
{
    QTest::addColumn<int>("headerLines");
    QTest::addColumn<int>("analytes");
    QTest::addColumn<QString>("refusal"); // empty: the export opens
    // Copied for each line, 4096 texts of 32767 characters would come to over 134 million; the
    // case opens because the one text is kept once. The next row fails on the number of lines, not
    // on their length.
    QTest::newRow("4096 header lines of one text") << 4096 << 1 << QString();
    QTest::newRow("5000 header lines of one text")
        << 5000 << 1 << QStringLiteral("Its sheet \"FI\" has more than 4096 header lines.");
    // Fifteen names and one header line come to 16 * 32767 = 524272 characters at the most, just
    // within the bound of 524288, while 1000 names go far past it.
    QTest::newRow("15 analytes of one text") << 1 << 15 << QString();
    QTest::newRow("1000 analytes of one text")
        << 1 << 1000
        << QStringLiteral(
               "The analyte names and header lines of its sheet \"FI\" hold more than 524288 characters.");
}

void tst_BioPlexExcelReader::sharedTexts()
{
    // Within this function the fetched number hides the list headerLines of this file.
    QFETCH(int, headerLines);
    QFETCH(int, analytes);
    QFETCH(QString, refusal);
    constexpr int length = 32767;
    const QByteArray bytes = bioplexexport::sharedTextExport(headerLines, analytes, length);
    // The file itself stays small because the long text is stored once.
    QVERIFY(bytes.size() < 100000);
    auto test = newTest();
    BioPlexExcelReader reader(bytes, true);
    const bool loaded = reader.load(*test);
    // A refused export ends here, since the checks further down read from a filled test.
    if (!refusal.isEmpty()) {
        QVERIFY(!loaded);
        QCOMPARE(reader.errorText(), BioPlexExcelReader::tooLargeText(refusal));
        QCOMPARE(test->analytes()->count(), 0);
        QVERIFY(test->metadata().isEmpty());
        return;
    }
    QVERIFY2(loaded, qPrintable(reader.errorText()));
    QCOMPARE(test->analytes()->count(), analytes);
    // The four characters taken off are "Key:", which goes into the field's name; 32763 letters
    // remain as the value.
    const QString value = QString(length - 4, u'a');
    const QList<MetadataField> fields = test->metadata();
    QCOMPARE(fields.size(), headerLines);
    QCOMPARE(fields.constFirst().name(), QStringLiteral("Key"));
    QCOMPARE(fields.constLast().values(), QStringList { value });
    // The fields share the one text.
    QCOMPARE(fields.constFirst().values().constFirst().constData(),
        fields.constLast().values().constFirst().constData());
    QCOMPARE(
        test->plates()->at(0)->well(CWellLocation("A1")).response(test->analytes()->idAt(analytes - 1)), 7.0);
}

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that its slots could not be found or linked.
QTEST_MAIN(tst_BioPlexExcelReader)
#include "tst_bioplexexcelreader.moc"
