#include "XlTypes.h"

#include <QTest>

// The cells a reader takes of a workbook: the caller's share of each sheet and of the book, and,
// where the cells follow the file's size, what the compressed bytes of a sheet and of the file may
// carry, with the cells given without a reference of their own bound whatever the size.
class tst_XlCellCounter : public QObject
{
    Q_OBJECT

private slots:
    void compressedBytesCarry_data();
    void compressedBytesCarry();
    void bounds_data();
    void bounds();
};

void tst_XlCellCounter::compressedBytesCarry_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("cells");
    // Any file may give 262,144 cells, and one more for each compressed byte.
    QTest::newRow("none") << qint64(0) << qint64(262144);
    QTest::newRow("a kilobyte") << qint64(1000) << qint64(263144);
    QTest::newRow("a megabyte") << qint64(1000000) << qint64(1262144);
    QTest::newRow("past the cells a book holds") << qint64(20000000) << XlLimits::maxCells;
    QTest::newRow("a size no file has") << (qint64(1) << 62) << XlLimits::maxCells;
    QTest::newRow("a negative size") << qint64(-5) << qint64(262144);
}

void tst_XlCellCounter::compressedBytesCarry()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, cells);
    QCOMPARE(XlReadLimits::cellsForCompressedBytes(bytes), cells);
}

void tst_XlCellCounter::bounds_data()
{
    QTest::addColumn<qint64>("fileBytes"); // -1: the cells do not follow the file's size
    QTest::addColumn<qint64>("sheetBytes"); // compressed, of each sheet; -1 as above
    QTest::addColumn<qint64>("sheetCells"); // the caller's share of each sheet
    QTest::addColumn<bool>("referenced"); // whether each cell gives a reference of its own
    QTest::addColumn<int>("sheets");
    QTest::addColumn<qint64>("given"); // by each sheet
    QTest::addColumn<qint64>("passed"); // the cells counted before the refusal
    QTest::addColumn<QString>("message");

    constexpr qint64 big = 5000000;
    QTest::newRow("the caller's share of a sheet")
        << qint64(-1) << qint64(-1) << qint64(1000) << true << 1 << qint64(1001) << qint64(1000)
        << "The sheet \"S1\" has too many cells: more than the 1000 read of it (the next at row 2, column 1)";
    QTest::newRow("a sheet's compressed bytes")
        << qint64(100000000) << qint64(1000) << big << true << 1 << qint64(300000) << qint64(263144)
        << "The sheet \"S1\" has too many cells: more than the 263144 that its 1000 compressed bytes may "
           "carry "
           "(the next at row 264, column 145)";
    QTest::newRow("the file's bytes, over two sheets")
        << qint64(100000) << qint64(90000) << big << true << 2 << qint64(200000) << qint64(362144)
        << "The workbook has too many cells: more than the 362144 that its 100000 bytes may carry";
    QTest::newRow("cells without references, whatever the size")
        << qint64(100000000) << qint64(50000000) << big << false << 1 << qint64(300000) << qint64(262144)
        << "The sheet \"S1\" has too many cells without a reference of their own after the cell before: more "
           "than the 262144 any workbook may give (the next at row 263, column 145)";
    QTest::newRow("cells without references over two sheets")
        << qint64(100000000) << qint64(200000) << big << false << 2 << qint64(200000) << qint64(262144)
        << "The sheet \"S2\" has too many cells without a reference of their own after the cell before: more "
           "than the 262144 any workbook may give (the next at row 63, column 145)";
    QTest::newRow("cells without references, size not followed")
        << qint64(-1) << qint64(-1) << qint64(300000) << false << 1 << qint64(300001) << qint64(300000)
        << "The sheet \"S1\" has too many cells: more than the 300000 read of it (the next at row 301, "
           "column 1)";
}

// Counts the cells each sheet gives, 1,000 a row, until a bound refuses one.
void tst_XlCellCounter::bounds()
{
    QFETCH(qint64, fileBytes);
    QFETCH(qint64, sheetBytes);
    QFETCH(qint64, sheetCells);
    QFETCH(bool, referenced);
    QFETCH(int, sheets);
    QFETCH(qint64, given);
    QFETCH(qint64, passed);
    QFETCH(QString, message);
    XlCellCounter counter(XlLimits::maxCells, fileBytes);
    qint64 counted = 0;
    QString error;
    for (int sheet = 0; sheet < sheets && error.isEmpty(); ++sheet) {
        counter.beginSheet(QStringLiteral("S%1").arg(sheet + 1), sheetCells, sheetBytes);
        for (qint64 cell = 0; cell < given && error.isEmpty(); ++cell) {
            const int row = int(cell / 1000);
            const int column = int(cell % 1000);
            if (counter.countGiven(row, column, referenced, &error) && counter.count(row, column, &error))
                ++counted;
        }
    }
    QCOMPARE(error, message);
    QCOMPARE(counted, passed);
}

QTEST_APPLESS_MAIN(tst_XlCellCounter)
#include "tst_xlcellcounter.moc"
