#include "CRawDataBinaryFile.h"
#include "OzdCraftedShapes.h"

#include <QBuffer>
#include <QTest>

// The hand-made deflate streams of the crafted raw data files, read back by Qt's own zlib and by
// the raw data reader.
class tst_OzdCraftedShapes : public QObject
{
    Q_OBJECT

private slots:
    void expandsToThePatternRepeated_data();
    void expandsToThePatternRepeated();
    void compressesAsDeflateAllows_data();
    void compressesAsDeflateAllows();
    void fileReadsBack();
};

void tst_OzdCraftedShapes::expandsToThePatternRepeated_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<qint64>("bytes");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray wide;
    for (int i = 0; i < 32768; ++i)
        wide.append(char((i * 7) % 251));
    QTest::newRow("nothing") << QByteArray("\x05", 1) << qint64(0);
    QTest::newRow("one byte, shorter than a match") << QByteArray("\x05", 1) << qint64(200);
    QTest::newRow("one byte, one match and a tail") << QByteArray("\x05", 1) << qint64(1 + 258 + 17);
    QTest::newRow("zero counts") << QByteArray(4, '\0') << qint64(1 << 20);
    QTest::newRow("odd length") << QByteArray("abc") << qint64(100001);
    QTest::newRow("burst counts") << HandBuilt::countBytes(OzdCraftedShapes::burstPattern())
                                  << qint64(3 << 20);
    QTest::newRow("every byte value") << everyByte << qint64(70000);
    QTest::newRow("pattern cut short") << everyByte << qint64(100);
    QTest::newRow("the widest distance") << wide << qint64(200000);
}

// Qt's zlib expands each block to exactly the pattern repeated: the stream, its code tables and
// its check sum are valid deflate.
void tst_OzdCraftedShapes::expandsToThePatternRepeated()
{
    QFETCH(QByteArray, pattern);
    QFETCH(qint64, bytes);
    const QByteArray block = OzdCraftedShapes::repeatedPatternBlock(pattern, bytes);
    QVERIFY(!block.isEmpty());
    const QByteArray expanded = qUncompress(block);
    QCOMPARE(expanded.size(), bytes);
    QByteArray expected;
    while (expected.size() < bytes)
        expected += pattern;
    expected.truncate(bytes);
    QVERIFY(expanded == expected);
}

void tst_OzdCraftedShapes::compressesAsDeflateAllows_data()
{
    QTest::addColumn<QList<unsigned short>>("pattern");
    QTest::addColumn<double>("minimumRatio");
    // Each match of 258 bytes costs its two one-bit codes and the distance's extra bits.
    QTest::newRow("distance 4") << QList<unsigned short> { 1, 2 } << 1000.0;
    QTest::newRow("distance 16") << OzdCraftedShapes::burstPattern() << 500.0;
}

// A record of 64 M bins takes a few hundred kilobytes: seven make a small file.
void tst_OzdCraftedShapes::compressesAsDeflateAllows()
{
    QFETCH(QList<unsigned short>, pattern);
    QFETCH(double, minimumRatio);
    const qint64 bins = OzdCraftedShapes::maxRecordBins;
    const QByteArray block = OzdCraftedShapes::repeatedCounts(pattern, bins);
    QVERIFY(!block.isEmpty());
    QVERIFY2(
        double(2 * bins) / double(block.size()) >= minimumRatio, qPrintable(QString::number(block.size())));
}

// The file's records read back through the raw data reader with their check values, each with
// its well and the pattern's counts in both scans.
void tst_OzdCraftedShapes::fileReadsBack()
{
    const QList<unsigned short> pattern { 3, 0, 9 };
    QByteArray bytes = OzdCraftedShapes::expandingRecords(4, 10001, 500, pattern);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CRawDataBinaryFile file;
    QVERIFY(file.openDevice(&buffer));
    QStringList texts;
    CFileWellResult record;
    for (int r = 0; r < 4; ++r) {
        QVERIFY2(file.readNextRecord(texts, record), qPrintable(QString::number(file.lastError())));
        QCOMPARE(record.m_wellNumber, r);
        QVERIFY(record.m_checkValue != 0);
        QCOMPARE(record.m_wellScanBins.size(), 10001);
        QCOMPARE(record.m_focusBins.size(), 500);
        for (qsizetype i = 0; i < record.m_wellScanBins.size(); ++i)
            QCOMPARE(record.m_wellScanBins.at(i), pattern.at(i % 3));
        QCOMPARE(record.m_focusBins.at(499), pattern.at(499 % 3));
    }
    QVERIFY(!file.readNextRecord(texts, record));
    QCOMPARE(file.lastError(), int(CRawDataBinaryFile::ReadPastEnd));
}

QTEST_MAIN(tst_OzdCraftedShapes)
#include "tst_ozdcraftedshapes.moc"
