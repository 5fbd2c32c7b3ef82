/*
 * Exercises the workbook, sheet and format classes in two ways: by saving books to .xlsx files and
 * loading them into a fresh XlWorkbook, and by loading packages assembled in memory by the xltest
 * helpers. Row and column indices start at 0, while lastRow() and lastCol() lie one past the last
 * used cell. Saved files go into one temporary directory shared by the tests, so each test uses
 * file names of its own. Calls that are expected to fail are checked through their return value,
 * and often through errorMessage() as well. One test limits the room for writing while save()
 * runs, to prove that a truncated book is reported as a failure.
 */
#include "WriteFaults.h"
#include "XlFont.h"
#include "XlFormat.h"
#include "XlTestFiles.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"
#include "XlZipReader.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table of rows for the slot of the same name, which then runs once per row and picks up its
// values with QFETCH.
class tst_XlWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void roundTripValues();
    void roundTripFormatsWidthsAndPictures();
    void sheetNames_data();
    void sheetNames();
    void refusedWrites();
    void dateUnpack_data();
    void dateUnpack();
    void date1904FromFile();
    void sparseFarCorner();
    void handWrittenCells();
    void legacyBookCannotSave();
    void numberFormatPerMask();
    void partsCutShortAreNotSaved_data();
    void partsCutShortAreNotSaved();

private:
    // Lives as long as the test object, so files stay available across the tests and are removed
    // with the directory at the end.
    QTemporaryDir m_dir;
};

// Writes each cell type into two sheets, saves, and reads everything back through a second
// XlWorkbook, so that the values can come from nowhere but the file.
void tst_XlWorkbook::roundTripValues()
{
    const QString path = m_dir.filePath(QStringLiteral("values.xlsx"));
    // Each string is one that careless XML writing would change: leading blanks need their space
    // kept, a control character is not allowed in XML 1.0 and has to be escaped, and "_x0041_
    // literal" would come back as "A literal" if its own underscore were not escaped. The last one
    // has exactly the longest length a cell accepts.
    const QStringList texts = { QStringLiteral("IL-6 (19)"), QStringLiteral("µg/mL Ω ✓"),
        QStringLiteral("two\nlines"), QStringLiteral("  padded  "), QStringLiteral("tab\there"),
        QStringLiteral("<&>\"'"), QStringLiteral("ctrl\x01char"), QStringLiteral("_x0041_ literal"),
        QString(XlLimits::maxStringLength, u'x') };
    // The list covers very small and very large magnitudes and a sum, 0.30000000000000004, that
    // needs 17 significant digits. QCOMPARE on doubles allows a relative difference of about one
    // in 10^12, so the check below is for closeness, not for identical bits.
    const QList<double> numbers = { 0.0, -1.5, 12.3456, 1e-300, 1e308, 123456789012345.0, 0.1 + 0.2 };
    {
        // The inner scope destroys the writing book before the file is read again.
        XlWorkbook book(XlWorkbook::Kind::Xlsx);
        XlWorksheet* first = book.addSheet(QStringLiteral("Summary"));
        XlWorksheet* second = book.addSheet(QStringLiteral("IL-6 (19)"));
        QVERIFY(first && second);
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(first->writeStr(i, 0, texts.at(i)));
        // Numbers go to column 2, which leaves column 1 empty between two used columns for the
        // checks on empty cells.
        for (int i = 0; i < numbers.size(); ++i)
            QVERIFY(first->writeNum(i, 2, numbers.at(i)));
        QVERIFY(second->writeBool(3, 1, true));
        QVERIFY(second->writeBool(4, 1, false));
        QVERIFY(second->writeError(5, 1, XlErrorCode::Num));
        QVERIFY(second->writeError(6, 1, XlErrorCode::Div0));
        QVERIFY(second->writeStr(2, 4, QStringLiteral("after")));
        QVERIFY(book.save(path));
        QVERIFY2(book.errorMessage().isEmpty(), qPrintable(book.errorMessage()));
    }

    XlWorkbook book(XlWorkbook::Kind::Xlsx);
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    QCOMPARE(book.sheetCount(), 2);
    QCOMPARE(book.getSheet(0)->name(), QStringLiteral("Summary"));
    QCOMPARE(book.getSheet(1)->name(), QStringLiteral("IL-6 (19)"));
    // An index outside 0 to sheetCount() - 1 gives a null pointer, on either side of the range.
    QVERIFY(!book.getSheet(2));
    QVERIFY(!book.getSheet(-1));

    const XlWorksheet* first = book.getSheet(0);
    // The used range is half open: nine strings fill rows 0 to 8, so lastRow() is 9, and the
    // numbers in column 2 make lastCol() 3.
    QCOMPARE(first->firstRow(), 0);
    QCOMPARE(first->lastRow(), int(texts.size()));
    QCOMPARE(first->firstCol(), 0);
    QCOMPARE(first->lastCol(), 3);
    for (int i = 0; i < texts.size(); ++i) {
        bool isText = false;
        // The text reader tells by its flag whether the cell really held text. Reading the same
        // cell as a number gives 0.0, which alone cannot be told from a stored zero.
        QCOMPARE(first->readStr(i, 0, &isText), texts.at(i));
        QVERIFY(isText);
        QCOMPARE(first->readNum(i, 0), 0.0);
    }
    for (int i = 0; i < numbers.size(); ++i) {
        bool isNumber = false;
        QCOMPARE(first->readNum(i, 2, &isNumber), numbers.at(i));
        QVERIFY(isNumber);
        // A number is not converted to text on reading. The string is null rather than merely
        // empty, as it is for a cell that was never written.
        QVERIFY(first->readStr(i, 2).isNull());
        QCOMPARE(first->cellType(i, 2), XlCellType::Number);
    }
    QCOMPARE(first->cellType(0, 1), XlCellType::Empty);
    QVERIFY(first->readStr(0, 1).isNull());

    const XlWorksheet* second = book.getSheet(1);
    // The first row and column need not be 0. The cells cover rows 2 to 6 and columns 1 to 4, with
    // (2, 4) setting both the first row and the last column, which gives the bounds 2, 7, 1 and 5.
    QCOMPARE(second->firstRow(), 2);
    QCOMPARE(second->lastRow(), 7);
    QCOMPARE(second->firstCol(), 1);
    QCOMPARE(second->lastCol(), 5);
    bool isBoolean = false;
    QCOMPARE(second->readBool(3, 1, &isBoolean), true);
    QVERIFY(isBoolean);
    QCOMPARE(second->readBool(4, 1), false);
    QCOMPARE(second->cellType(4, 1), XlCellType::Boolean);
    QCOMPARE(second->cellType(5, 1), XlCellType::Error);
    QCOMPARE(second->readError(5, 1), int(XlErrorCode::Num));
    QCOMPARE(second->readError(6, 1), int(XlErrorCode::Div0));
    QCOMPARE(second->readNum(5, 1), 0.0);
    QVERIFY(second->readStr(5, 1).isNull());
    // The result -1 means that the cell holds no error; here it is a boolean.
    QCOMPARE(second->readError(3, 1), -1);
}

// Saves a book with fonts, number formats, column widths and a picture. The formats and widths are
// checked through the loaded book, but the picture by opening the saved archive and looking at its
// parts directly.
void tst_XlWorkbook::roundTripFormatsWidthsAndPictures()
{
    const QString path = m_dir.filePath(QStringLiteral("formats.xlsx"));
    const QByteArray png = xltest::makePng(1134, 638, 72);
    {
        XlWorkbook book;
        XlWorksheet* sheet = book.addSheet(QStringLiteral("Curve Data"));
        XlFont* bold = book.addFont();
        bold->setBold(true);
        XlFormat* header = book.addFormat();
        header->setFont(bold);
        const int twoDecimals = book.addCustomNumFormat(QStringLiteral("0.00"));
        const int percent = book.addCustomNumFormat(QStringLiteral("0.0%"));
        // Number format ids below 164 are reserved for the built-in formats of the file format, so
        // custom ones start there.
        QVERIFY(twoDecimals >= 164);
        QVERIFY(percent != twoDecimals);
        // Registering a mask a second time returns the id it already has, which keeps the table of
        // formats from growing. An empty mask gets no id, reported as -1.
        QCOMPARE(book.addCustomNumFormat(QStringLiteral("0.00")), twoDecimals);
        QCOMPARE(book.addCustomNumFormat(QString()), -1);
        XlFormat* decimal = book.addFormat();
        decimal->setNumFormat(twoDecimals);
        XlFormat* percentFormat = book.addFormat();
        percentFormat->setNumFormat(percent);
        XlFormat* date = book.addFormat();
        date->setNumFormat(book.addCustomNumFormat(QStringLiteral("yyyy-mm-dd hh:mm")));
        XlFormat* quoted = book.addFormat();
        quoted->setNumFormat(book.addCustomNumFormat(QStringLiteral("0.0 \"days\"")));

        QVERIFY(sheet->writeStr(0, 0, QStringLiteral("Result"), header));
        QVERIFY(sheet->writeNum(1, 0, 12.3456, decimal));
        QVERIFY(sheet->writeNum(2, 0, 0.95, percentFormat));
        QVERIFY(sheet->writeNum(3, 0, 43831.5, date));
        QVERIFY(sheet->writeNum(4, 0, 2.5, quoted));
        QVERIFY(sheet->setColWidth(0, 0, 20));
        // The arguments are the first column, the last column and the width, with both columns
        // included: setColWidth(2, 3, 8) sets columns 2 and 3 and leaves 4 alone.
        QVERIFY(sheet->setColWidth(1, 1, 8.43));
        QVERIFY(sheet->setColWidth(2, 3, 8));
        const int pictureId = book.addPicture(png);
        // Picture ids count from 0. The data that is not PNG is refused with -1, and setPicture()
        // refuses id 5 because only id 0 exists in this book.
        QCOMPARE(pictureId, 0);
        QCOMPARE(book.addPicture(QByteArray("GIF89a not a png")), -1);
        QVERIFY(sheet->setPicture(6, 7, pictureId, 400, 225));
        QVERIFY(!sheet->setPicture(6, 7, 5, 400, 225));
        QVERIFY(book.save(path));
    }

    XlWorkbook book;
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    const XlWorksheet* sheet = book.getSheet(0);
    QVERIFY(sheet->cellFormat(0, 0));
    QVERIFY(sheet->cellFormat(0, 0)->font());
    QVERIFY(sheet->cellFormat(0, 0)->font()->bold());
    // A cell without bold may come back with no font at all or with a font that is not bold; both
    // are accepted.
    QVERIFY(!sheet->cellFormat(1, 0)->font() || !sheet->cellFormat(1, 0)->font()->bold());
    QCOMPARE(book.numFormatMask(sheet->cellFormat(1, 0)->numFormat()), QStringLiteral("0.00"));
    QCOMPARE(book.numFormatMask(sheet->cellFormat(2, 0)->numFormat()), QStringLiteral("0.0%"));
    QCOMPARE(sheet->readNum(1, 0), 12.3456);
    QVERIFY(!sheet->isDate(1, 0));
    QVERIFY(!sheet->isDate(2, 0));
    // Whether a number is a date follows from its mask alone: 43831.5 counts as one because of
    // "yyyy-mm-dd hh:mm", not because of its value.
    QVERIFY(sheet->isDate(3, 0));
    QVERIFY(!sheet->isDate(4, 0)); // "d" inside quotes is text
    QVERIFY(!sheet->isDate(0, 0));
    QCOMPARE(sheet->colWidth(0), 20.0);
    QCOMPARE(sheet->colWidth(1), 8.43);
    QCOMPARE(sheet->colWidth(2), 8.0);
    QCOMPARE(sheet->colWidth(3), 8.0);
    // A column whose width was never set reports -1, so a caller can tell it from any width that
    // was set.
    QCOMPARE(sheet->colWidth(4), -1.0);

    // The picture is stored unchanged and anchored at its cell at 400 x 225 pixels.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    XlZipReader zip;
    QString error;
    QVERIFY(zip.open(file.readAll(), &error));
    QByteArray media;
    QVERIFY2(zip.read(QStringLiteral("xl/media/image1.png"), &media, &error), qPrintable(error));
    QCOMPARE(media, png);
    QByteArray drawing;
    QVERIFY2(zip.read(QStringLiteral("xl/drawings/drawing1.xml"), &drawing, &error), qPrintable(error));
    // setPicture(6, 7, ...) takes the row first, while the drawing lists the column first, hence
    // col 7 and row 6, both counted from 0.
    QVERIFY(drawing.contains("<xdr:from><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>6</xdr:row>"));
    const QRegularExpression ext(QStringLiteral("<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\""));
    const auto match = ext.match(QString::fromUtf8(drawing));
    QVERIFY(match.hasMatch());
    // Drawings measure in EMU, 914400 to the inch, which is 9525 per pixel at 96 dpi. 400 pixels
    // therefore become 3810000, whatever the pixel size of the image itself.
    QCOMPARE(match.captured(1).toLongLong(), 400LL * 9525);
    QCOMPARE(match.captured(2).toLongLong(), 225LL * 9525);
}

void tst_XlWorkbook::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QStringLiteral("Summary") << true;
    // The limit is 31 characters, so this pair of rows pins it from both sides.
    QTest::newRow("31 characters") << QString(31, u'a') << true;
    QTest::newRow("32 characters") << QString(32, u'a') << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("colon") << QStringLiteral("a:b") << false;
    QTest::newRow("star") << QStringLiteral("a*b") << false;
    QTest::newRow("question") << QStringLiteral("a?b") << false;
    QTest::newRow("bracket") << QStringLiteral("a[b]") << false;
    QTest::newRow("leading apostrophe") << QStringLiteral("'ab") << false;
    // An apostrophe is refused at the start of a name but accepted inside it.
    QTest::newRow("inner apostrophe") << QStringLiteral("a'b") << true;
    // The test adds a sheet named "Taken" first, so this row shows that names are compared without
    // regard to case.
    QTest::newRow("taken, other case") << QStringLiteral("TAKEN") << false;
}

void tst_XlWorkbook::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    XlWorkbook book;
    QVERIFY(book.addSheet(QStringLiteral("Taken")));
    XlWorksheet* sheet = book.addSheet(name);
    QCOMPARE(sheet != nullptr, accepted);
    // A refused name must leave the book as it was, with just the first sheet, and must set an
    // error message; an accepted one leaves the message empty.
    QCOMPARE(book.sheetCount(), accepted ? 2 : 1);
    QCOMPARE(book.errorMessage().isEmpty(), accepted);
    if (accepted) {
        // Each accepted row saves to the same file, so from the second one on save() also has to
        // replace an existing file.
        QVERIFY(book.save(m_dir.filePath(QStringLiteral("name.xlsx"))));
        XlWorkbook loaded;
        QVERIFY(loaded.load(m_dir.filePath(QStringLiteral("name.xlsx"))));
        QCOMPARE(loaded.getSheet(1)->name(), name);
    }
}

void tst_XlWorkbook::refusedWrites()
{
    XlWorkbook book;
    XlWorksheet* sheet = book.addSheet(QStringLiteral("S"));
    // XML spreadsheets have no number for NaN or infinity, so such values are turned away at the
    // write instead of producing an unreadable file.
    QVERIFY(!sheet->writeNum(0, 0, std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!sheet->writeNum(0, 0, std::numeric_limits<double>::infinity()));
    QVERIFY(!sheet->writeStr(-1, 0, QStringLiteral("x")));
    QVERIFY(!sheet->writeStr(XlLimits::xlsxRows, 0, QStringLiteral("x")));
    QVERIFY(!sheet->writeStr(0, XlLimits::xlsxColumns, QStringLiteral("x")));
    // The limits are counts, so the last valid index is one less. This is the one write to the
    // sheet that succeeds.
    QVERIFY(sheet->writeStr(XlLimits::xlsxRows - 1, XlLimits::xlsxColumns - 1, QStringLiteral("corner")));
    QVERIFY(!sheet->writeStr(0, 0, QString(XlLimits::maxStringLength + 1, u'x')));
    QVERIFY(!sheet->writeError(0, 0, XlErrorCode(99)));
    XlWorkbook other;
    XlFormat* foreign = other.addFormat();
    // A format belongs to the book that created it. One from another book is refused, since its
    // place in that book's tables means nothing here.
    QVERIFY(!sheet->writeNum(0, 0, 1.0, foreign));
    QVERIFY(!book.errorMessage().isEmpty());
    // The count of 1 is the corner cell, which proves that none of the refused writes left a cell
    // behind.
    QCOMPARE(sheet->cellCount(), 1);

    // The grid limits depend on the kind of book: an Xls book has its own, tested at its last cell
    // and one step past it in each direction.
    XlWorkbook legacy(XlWorkbook::Kind::Xls);
    XlWorksheet* old = legacy.addSheet(QStringLiteral("S"));
    QVERIFY(old->writeNum(XlLimits::xlsRows - 1, XlLimits::xlsColumns - 1, 1.0));
    QVERIFY(!old->writeNum(XlLimits::xlsRows, 0, 1.0));
    QVERIFY(!old->writeNum(0, XlLimits::xlsColumns, 1.0));
}

void tst_XlWorkbook::dateUnpack_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    // Days are counted from the epochs independently with QDate below where possible.
    QTest::newRow("1900: day 1") << 1.0 << false << true << QDate(1900, 1, 1) << QTime(0, 0);
    // The 1900 system counts a 29 February 1900 that never existed as day 60. Day 59 is 28
    // February and day 61 is 1 March, so the two rows check both sides of that gap.
    QTest::newRow("1900: day 59") << 59.0 << false << true << QDate(1900, 2, 28) << QTime(0, 0);
    QTest::newRow("1900: day 61") << 61.0 << false << true << QDate(1900, 3, 1) << QTime(0, 0);
    QTest::newRow("1900: 2020-01-01") << 43831.0 << false << true << QDate(2020, 1, 1) << QTime(0, 0);
    QTest::newRow("1900: noon") << 44927.5 << false << true << QDate(2023, 1, 1) << QTime(12, 0);
    // The time is the fraction of a day: 10:35 is 635 minutes, and 635 / 1440 is added to the
    // serial of the date.
    QTest::newRow("1900: 10:35") << 43790.0 + (10 * 60 + 35) / 1440.0 << false << true << QDate(2019, 11, 21)
                                 << QTime(10, 35);
    QTest::newRow("1900: one ms before midnight")
        << 43831.0 + 86399999.0 / 86400000.0 << false << true << QDate(2020, 1, 1) << QTime(23, 59, 59, 999);
    // The value lies 0.4 ms before midnight. Rounded to whole milliseconds it reaches 24:00, which
    // has to carry into the next date instead of giving an hour of 24.
    QTest::newRow("1900: rounds into next day")
        << 43831.0 + (86400000.0 - 0.4) / 86400000.0 << false << true << QDate(2020, 1, 2) << QTime(0, 0);
    QTest::newRow("1900: last day") << 2958465.0 << false << true << QDate(9999, 12, 31) << QTime(0, 0);
    QTest::newRow("1900: past the last day") << 2958466.0 << false << false << QDate() << QTime();
    QTest::newRow("1904: day 0") << 0.0 << true << true << QDate(1904, 1, 1) << QTime(0, 0);
    // The two systems are 1462 days apart: 43831 in the 1900 system and 42369 in the 1904 system
    // are the same date. The last valid days, 2958465 and 2957003, differ by the same amount.
    QTest::newRow("1904: 2020-01-01") << 42369.0 << true << true << QDate(2020, 1, 1) << QTime(0, 0);
    QTest::newRow("1904: last day") << 2957003.0 << true << true << QDate(9999, 12, 31) << QTime(0, 0);
    QTest::newRow("negative") << -1.0 << false << false << QDate() << QTime();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << false << QDate() << QTime();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true << false << QDate()
                              << QTime();
}

void tst_XlWorkbook::dateUnpack()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(bool, valid);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    int y = -1, m = -1, d = -1, h = -1, mi = -1, s = -1, ms = -1;
    QCOMPARE(XlWorkbook::dateUnpack(serial, date1904, &y, &m, &d, &h, &mi, &s, &ms), valid);
    // For a refused serial only the return value is checked, not what the output variables hold.
    if (!valid)
        return;
    QCOMPARE(QDate(y, m, d), date);
    QCOMPARE(QTime(h, mi, s, ms), time);
    // Cross-check with a day count from the epoch, past the fictitious 1900-02-29.
    if (serial >= 61 || date1904) {
        // 1899-12-30 makes up for the day that never existed: adding 61 days gives 1900-03-01.
        // Below 61 this epoch would be one day off, so those rows are left out. Half a millisecond
        // is added before flooring so that a value rounded into the next day counts for that day
        // here too.
        const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        QCOMPARE(epoch.addDays(qint64(std::floor(serial + 0.5 / 86400000.0))), date);
    }
}

void tst_XlWorkbook::date1904FromFile()
{
    const QByteArray data
        = xltest::minimalXlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>42369.25</v></c></row>"),
            QStringLiteral("date1904=\"1\""));
    XlWorkbook book;
    QVERIFY2(book.loadRaw(data), qPrintable(book.errorMessage()));
    QVERIFY(book.isDate1904());
    int y, m, d, h, mi;
    // This overload takes no date system from the caller. The serial 42369.25 gives 2020-01-01
    // 06:00 only if the flag read from the file is used.
    QVERIFY(book.dateUnpack(book.getSheet(0)->readNum(0, 0), &y, &m, &d, &h, &mi));
    QCOMPARE(QDate(y, m, d), QDate(2020, 1, 1));
    QCOMPARE(h, 6);
    QCOMPARE(mi, 0);

    XlWorkbook book1900;
    QVERIFY(
        book1900.loadRaw(xltest::minimalXlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))));
    QVERIFY(!book1900.isDate1904());
    // Loading again forgets the date system of the previous file.
    QVERIFY(book.loadRaw(xltest::minimalXlsx(QString())));
    QVERIFY(!book.isDate1904());
    // The reloaded file has no rows, so the cell of the first load must be gone as well as its
    // date system.
    QCOMPARE(book.getSheet(0)->lastRow(), 0);
}

// Two cells in opposite corners span about 17 billion positions, so this load is only practical if
// storage grows with the cells present and not with the range they cover.
void tst_XlWorkbook::sparseFarCorner()
{
    const QByteArray data
        = xltest::minimalXlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                             "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    XlWorkbook book;
    QVERIFY2(book.loadRaw(data), qPrintable(book.errorMessage()));
    const XlWorksheet* sheet = book.getSheet(0);
    QCOMPARE(sheet->cellCount(), 2);
    QCOMPARE(sheet->lastRow(), 1048576);
    // XFD is column 16384 counted from 1, so its index is 16383 and lastCol() is 16384. A position
    // between the corners reads as 0.0, like any cell that was never written.
    QCOMPARE(sheet->lastCol(), 16384);
    QCOMPARE(sheet->readNum(1048575, 16383), 2.0);
    QCOMPARE(sheet->readNum(500000, 8000), 0.0);

    // A declared dimension is not trusted: the used range comes from the cells.
    QList<xltest::ZipEntry> parts
        = xltest::minimalXlsxParts(QStringLiteral("<row r=\"2\"><c r=\"B2\"><v>3</v></c></row>"));
    for (xltest::ZipEntry& part : parts) {
        if (part.name.endsWith(QLatin1String("sheet1.xml")))
            part.data.replace("<sheetData>", "<dimension ref=\"A1:XFD1048576\"/><sheetData>");
    }
    XlWorkbook declared;
    QVERIFY2(declared.loadRaw(xltest::buildZip(parts)), qPrintable(declared.errorMessage()));
    QCOMPARE(declared.getSheet(0)->cellCount(), 1);
    QCOMPARE(declared.getSheet(0)->firstRow(), 1);
    QCOMPARE(declared.getSheet(0)->lastRow(), 2);
    QCOMPARE(declared.getSheet(0)->lastCol(), 2);
}

void tst_XlWorkbook::handWrittenCells()
{
    // Shapes other writers produce: rows and cells without references, inline
    // and rich strings with phonetic runs, formula results, booleans, errors,
    // escaped characters and ISO dates.
    const QString sharedStrings = QStringLiteral(
        "<si><t>plain</t></si>"
        "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>ignored</t></rPh></si>"
        "<si><t xml:space=\"preserve\"> a_x000D_b </t></si>");
    // Cells without a reference take the next free place: the first two rows become 0 and 1, and
    // their cells count up from column 0. The third row names its place, so it lands at index 4
    // and leaves rows 2 and 3 empty.
    const QString rows = QStringLiteral(
        "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>inline</t></is></c><c t=\"str\"><f>A1</f><v>formula text</v></c>"
        "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c s=\"0\"/><c><v>1.5E3</v></c></row>"
        "<row r=\"5\"><c r=\"C5\" t=\"d\"><v>2020-01-01T12:00:00</v></c></row>");
    XlWorkbook book;
    QVERIFY2(
        book.loadRaw(xltest::minimalXlsx(rows, QString(), sharedStrings)), qPrintable(book.errorMessage()));
    const XlWorksheet* sheet = book.getSheet(0);
    QCOMPARE(sheet->readStr(0, 0), QStringLiteral("plain"));
    QCOMPARE(sheet->readStr(0, 1), QStringLiteral("rich text"));
    // _x000D_ is the escape for a carriage return, and the blanks at both ends must survive.
    QCOMPARE(sheet->readStr(0, 2), QStringLiteral(" a\rb "));
    QCOMPARE(sheet->readStr(1, 0), QStringLiteral("inline"));
    QCOMPARE(sheet->readStr(1, 1), QStringLiteral("formula text"));
    QCOMPARE(sheet->readBool(1, 2), true);
    QCOMPARE(sheet->readError(1, 3), int(XlErrorCode::NA));
    // The cell with a style but no value still takes up its column, which is why 1.5E3 is found at
    // index 5.
    QCOMPARE(sheet->cellType(1, 4), XlCellType::Empty);
    QCOMPARE(sheet->readNum(1, 5), 1500.0);
    // An ISO date cell is turned into a serial: noon on 2020-01-01 is 43831.5.
    QCOMPARE(sheet->readNum(4, 2), 43831.5);
    QCOMPARE(sheet->lastRow(), 5);
    QCOMPARE(sheet->lastCol(), 6);
}

void tst_XlWorkbook::legacyBookCannotSave()
{
    XlWorkbook book(XlWorkbook::Kind::Xls);
    book.addSheet(QStringLiteral("S"));
    QVERIFY(!book.save(m_dir.filePath(QStringLiteral("legacy.xls"))));
    QVERIFY(!book.errorMessage().isEmpty());
    // The refusal must come without leaving a file at the target path.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("legacy.xls"))));

    XlWorkbook unwritable;
    unwritable.addSheet(QStringLiteral("S"));
    // The folder does not exist and save() is not expected to create it.
    QVERIFY(!unwritable.save(m_dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))));
    QVERIFY(!unwritable.errorMessage().isEmpty());
}

void tst_XlWorkbook::numberFormatPerMask()
{
    const QString path = m_dir.filePath(QStringLiteral("masks.xlsx"));
    {
        XlWorkbook book;
        XlWorksheet* sheet = book.addSheet(QStringLiteral("Values"));
        // An empty mask stands for no format, so the result is null.
        QVERIFY(!book.numberFormat(QString()));
        XlFormat* decimal = book.numberFormat(QStringLiteral("0.00"));
        XlFormat* percent = book.numberFormat(QStringLiteral("0.0%"));
        QVERIFY(decimal && percent && decimal != percent);
        // A thousand cells under two masks share two cell formats.
        for (int row = 0; row < 1000; ++row) {
            XlFormat* format = book.numberFormat(row % 2 ? QStringLiteral("0.0%") : QStringLiteral("0.00"));
            // The same mask must return the same object on each call. Even rows use "0.00" and odd
            // rows "0.0%", which is why rows 10 and 11 are enough to check after loading.
            QVERIFY(format == (row % 2 ? percent : decimal));
            QVERIFY(sheet->writeNum(row, 0, row / 7.0, format));
        }
        QCOMPARE(book.formatCount(), 2);
        QCOMPARE(book.numFormatMask(decimal->numFormat()), QStringLiteral("0.00"));
        QCOMPARE(book.numFormatMask(percent->numFormat()), QStringLiteral("0.0%"));
        QVERIFY(book.save(path));
    }
    XlWorkbook book;
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    const XlWorksheet* sheet = book.getSheet(0);
    QCOMPARE(book.numFormatMask(sheet->cellFormat(10, 0)->numFormat()), QStringLiteral("0.00"));
    QCOMPARE(book.numFormatMask(sheet->cellFormat(11, 0)->numFormat()), QStringLiteral("0.0%"));
    QCOMPARE(sheet->readNum(11, 0), 11 / 7.0);
}

void tst_XlWorkbook::partsCutShortAreNotSaved_data()
{
    QTest::addColumn<bool>("errorCells");
    QTest::newRow("numbers") << false;
    QTest::newRow("numbers and error cells") << true;
}

// The parts of a book are written to temporary files first. With room for the whole archive but
// not for its largest part, the part is cut short while the archive made of it still fits: such a
// book is not saved.
void tst_XlWorkbook::partsCutShortAreNotSaved()
{
    QFETCH(bool, errorCells);
    XlWorkbook book;
    XlWorksheet* sheet = book.addSheet(QStringLiteral("Results"));
    QVERIFY(sheet);
    // 30000 numbers make the sheet's XML large but easy to compress, which the test needs for a
    // part far bigger than the archive.
    for (int row = 0; row < 3000; ++row) {
        for (int column = 0; column < 10; ++column)
            QVERIFY(sheet->writeNum(row, column, row * 1.2345 + column));
    }
    if (errorCells)
        QVERIFY(sheet->writeError(3000, 0, XlErrorCode::Num));

    const QString whole = m_dir.filePath(QStringLiteral("whole.xlsx"));
    // Saves once without a limit to measure the archive and the unpacked sheet part; the limit
    // further down is worked out from these two sizes.
    QVERIFY(book.save(whole));
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 archive = file.size();
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(file.readAll(), &error));
    QByteArray part;
    QVERIFY(reader.read(QStringLiteral("xl/worksheets/sheet1.xml"), &part, &error));
    // The limit below must lie between the two sizes. With an archive of 100 and a part of 300 it
    // is 200: enough for the archive, too little for the part.
    QVERIFY(part.size() > 2 * archive);

    const QString path = m_dir.filePath(QStringLiteral("cut.xlsx"));
    // Starts as true so that the check below also fails if the callback is never run.
    bool saved = true;
    QVERIFY(WriteFaults::during(QStringLiteral("room for the archive"), (archive + part.size()) / 2,
        m_dir.path(), [&] { saved = book.save(path); }));
    QVERIFY(!saved);
    QVERIFY(!book.errorMessage().isEmpty());
}

QTEST_GUILESS_MAIN(tst_XlWorkbook)
#include "tst_xlworkbook.moc"
