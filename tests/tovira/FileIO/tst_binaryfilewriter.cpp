/*
 * Runs tests built in code through BinaryFileWriter and inspects the resulting bytes with the
 * builder's own parser. written() returns the bytes, chunksOf() splits them, and idsOf(), withId()
 * and valuesOf() narrow them down to what a test checks. headerBytes compares with hex spelled out
 * by hand; chunkOrder compares with ids and values that follow from the content of sampleTest, so
 * a change to that content also changes the lists expected there.
 */
#include "BinaryFileBuilder.h"
#include "BinaryFileWriter.h"
#include "TestFileFixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace BinaryFileBuilder;
using namespace TestFileFixture;

namespace {

// The buffer is passed unopened, as opening the device is part of write(). A failed write gives an
// empty array, even if some bytes had already arrived.
QByteArray written(CTest* test, bool withWellResults = true)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    BinaryFileWriter writer(&buffer);
    if (!writer.write(test, withWellResults))
        return {};
    return bytes;
}

QList<qint32> idsOf(const QList<Chunk>& chunks)
{
    QList<qint32> ids;
    for (const Chunk& c : chunks)
        ids.append(c.id);
    return ids;
}

// File order is kept, so an index into the result follows the order in which plates, analytes or
// curves were written.
QList<Chunk> withId(const QList<Chunk>& chunks, qint32 id)
{
    QList<Chunk> found;
    for (const Chunk& c : chunks) {
        if (c.id == id)
            found.append(c);
    }
    return found;
}

// Opens, but every write fails, as a full disk would.
class FailingDevice : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // open() is inherited and succeeds; -1 is QIODevice's error result, so the failure first shows
    // when data is written.
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

class TestBinaryFileWriter : public QObject
{
    Q_OBJECT

    QSharedPointer<MemoryPolicy> m_policy;

private slots:
    void initTestCase() { m_policy = QSharedPointer<MemoryPolicy>::create(); }

    void checksumIsIso3309()
    {
        // The customary check string for CRC variants, then the payload of an empty chunk, four
        // zero bytes. Later tests judge the writer's checksums with this function, so it is tied
        // to fixed values here.
        QCOMPARE(crc16x25("123456789"), quint16(0x906E));
        QCOMPARE(crc16x25(QByteArray(4, '\0')), quint16(0xFCDE));
    }

    void headerBytes_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("isTemplate");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<int>("analytes");
        QTest::addColumn<QByteArray>("block");
        // Flags, then the data type as a 32-bit byte length and UTF-16 code units, then the counts.
        QTest::newRow("empty template") << false << true << QStringLiteral("Generic") << 0
                                        << QByteArray::fromHex("0001"
                                                               "0000000e00470065006e0065007200690063"
                                                               "000000000000000000000000");
        // The counts 2, 1 and 3 all differ, so two of them written in the wrong order would show.
        QTest::newRow("secure results") << true << false << QStringLiteral("Luminex") << 2
                                        << QByteArray::fromHex("0100"
                                                               "0000000e004c0075006d0069006e00650078"
                                                               "000000020000000100000003");
    }

    void headerBytes()
    {
        QFETCH(bool, secure);
        QFETCH(bool, isTemplate);
        QFETCH(QString, dataType);
        QFETCH(int, analytes);
        QFETCH(QByteArray, block);
        auto test = newTest(m_policy, isTemplate);
        test->setSecure(secure);
        test->setDataType(dataType);
        for (int i = 0; i < analytes; ++i)
            test->analytes()->addDefault();
        // One plate and three experiments are the fixed counts spelled out in the second row's
        // block.
        if (analytes > 0) {
            test->plates()->addDefault();
            for (int i = 0; i < 3; ++i)
                test->experiments()->addDefault();
        }
        const QByteArray bytes = written(test.data());

        QByteArray expected = QByteArray::fromHex("5345412101 00");
        appendShort(expected, crc16x25(block));
        // Both rows have a data type of seven letters, so the block is 2 + 4 + 14 + 12 = 32 bytes
        // and the first chunk starts at 44.
        appendInt(expected, quint32(12 + block.size()));
        expected += block;
        QCOMPARE(bytes.left(expected.size()), expected);
        // The end chunk: length 4, id 999 (0x3e7), a count of 0 and its checksum.
        QCOMPARE(bytes.right(14), QByteArray::fromHex("00000004 000003e7 00000000 fcde"));
    }

    void everyChunkIsFramedAndChecksummed()
    {
        // The shared pointer from sampleTest is a temporary that lives until the end of this
        // statement, which is long enough for written().
        const QByteArray bytes = written(sampleTest(m_policy).data());
        const QList<Chunk> chunks = chunksOf(bytes);
        QVERIFY(!chunks.isEmpty());
        qsizetype end = 0;
        for (const Chunk& c : chunks) {
            QCOMPARE(c.checksum, crc16x25(c.payload));
            QCOMPARE(qsizetype(readInt(bytes, c.offset)), c.payload.size());
            QCOMPARE(qsizetype(readInt(c.payload, 0)), valuesOf(c).size());
            end = c.offset + 10 + c.payload.size();
        }
        // chunksOf stops without notice when fewer than ten bytes remain, so this check is what
        // rules out stray bytes after the last chunk.
        QCOMPARE(end, bytes.size());
    }

    void chunkOrder()
    {
        const QList<Chunk> chunks = chunksOf(written(sampleTest(m_policy).data()));
        QList<qint32> expected { 22, 28, 29, 30, 31, 32, 33, 35, 23, 0, 1, 2, 27, 34, 3, 4, 5, 6, 7 };
        expected += QList<qint32>(5, 8); // three groups on the 96-well plate, two on the 384-well plate
        expected += 25; // the 384-well plate only
        // Per plate and analyte; signal names in ascending order.
        expected += { 9, 15, 16, 24, 14, 14, 10, 11, 12 };
        // TNF-a on the small plate and IL-6 on the large one have no raw signals, hence no 14;
        // TNF-a on the large plate has "Noise" alone.
        expected += { 9, 15, 16, 24, 10, 11, 12 };
        expected += { 9, 15, 16, 24, 10, 11, 12 };
        expected += { 9, 15, 16, 24, 14, 10, 11, 12 };
        expected += 36;
        // Three curves on plate groups give three 21s, and the one on the imported standard gives
        // the 37.
        expected += { 17, 18, 19, 20, 26, 21, 21, 21, 37, 999 };
        QCOMPARE(idsOf(chunks), expected);

        const QList<Chunk> raw = withId(chunks, 14);
        QCOMPARE(valuesOf(raw.at(0)).at(2).toString(), QStringLiteral("DE"));
        QCOMPARE(valuesOf(raw.at(1)).at(2).toString(), QStringLiteral("Noise"));
        // Only well B1 has "DE": every other well stores a NaN, never a measured 0.
        const QVariantList de = valuesOf(raw.at(0));
        QCOMPARE(de.size(), 3 + 96);
        // The wells follow three leading values, row by row: row 1, column 0 is 1 * 12 + 0 = 12.
        QCOMPARE(de.at(3 + 12).toDouble(), 12.0);
        for (int k = 0; k < 96; ++k) {
            if (k != 12)
                QVERIFY2(std::isnan(de.at(3 + k).toDouble()), QByteArray::number(k));
        }
        QCOMPARE(valuesOf(withId(chunks, 7).at(0)), QVariantList({ 96, 384 }));
        QCOMPARE(valuesOf(withId(chunks, 25).at(0)),
            QVariantList({ 1, QStringLiteral("North"), QStringLiteral("Quadrant 2"),
                QStringLiteral("Quadrant 3"), QStringLiteral("South-East") }));

        // The second experiment's curve on the imported standard is skipped in the gapless
        // numbering: its plate curve is curve 0, the imported one keeps its position 0 in chunk 37.
        const QVariantList curve = valuesOf(withId(chunks, 21).at(2));
        QCOMPARE(curve.mid(0, 3), QVariantList({ 1, 0, QStringLiteral("Std A") }));
        // QVariant's == also accepts an int of equal value, so the stored type is checked by
        // itself.
        QCOMPARE(curve.at(6).metaType().id(), int(QMetaType::LongLong));
        const QVariantList external = valuesOf(withId(chunks, 37).at(0));
        QCOMPARE(external.mid(0, 3), QVariantList({ 1, 0, QStringLiteral("Ext: Std X") }));
    }

    void templateKeepsOnlySampleIds()
    {
        // The flag passed here decides this, as sampleTest does not build a template. Chunk 12
        // remains once per plate and analyte: 2 * 2 = 4.
        const QList<qint32> ids = idsOf(chunksOf(written(sampleTest(m_policy).data(), false)));
        for (qint32 id : { 9, 10, 11, 14, 15, 16, 24 })
            QVERIFY2(!ids.contains(id), QByteArray::number(id));
        QCOMPARE(ids.count(12), 4);
    }

    void testWithoutPlates()
    {
        auto test = newTest(m_policy);
        test->analytes()->addDefault();
        const QList<Chunk> chunks = chunksOf(written(test.data()));
        // These chunks are present with an empty list when there are no plates, while the ones
        // checked below are absent altogether.
        for (qint32 id : { 3, 4, 5, 6, 7 })
            QCOMPARE(valuesOf(withId(chunks, id).at(0)), QVariantList());
        for (qint32 id : { 8, 9, 12, 25 })
            QVERIFY(withId(chunks, id).isEmpty());
    }

    // Sample ids and run status belong to the wells: a plate without analytes keeps them once,
    // and a template its sample ids alone.
    void testWithoutAnalytes_data()
    {
        QTest::addColumn<bool>("withWellResults");
        QTest::newRow("results") << true;
        QTest::newRow("template") << false;
    }

    void testWithoutAnalytes()
    {
        QFETCH(bool, withWellResults);
        auto test = newTest(m_policy);
        const int plate = test->plates()->addDefault();
        test->plates()->setPlateSize(plate, CPlateData::Plate96);
        test->plates()->setSampleId(plate, CWellLocation(0, 1), QStringLiteral("S-7"));
        test->plates()->setRunStatus(plate, CWellLocation(7, 11), 1);
        const QList<Chunk> chunks = chunksOf(written(test.data(), withWellResults));
        for (qint32 id : { 9, 10, 11, 14, 15, 16 })
            QVERIFY(withId(chunks, id).isEmpty());

        const QList<Chunk> ids = withId(chunks, 12);
        QCOMPARE(ids.size(), 1);
        QVariantList expectedIds(1 + 96, QString());
        expectedIds[0] = 0;
        // A single value precedes the wells, so 1 + 1 is row 0, column 1. In the status list
        // below, 1 + 95 is row 7, column 11, as 7 * 12 + 11 = 95.
        expectedIds[1 + 1] = QStringLiteral("S-7");
        QCOMPARE(valuesOf(ids.first()), expectedIds);

        const QList<Chunk> status = withId(chunks, 24);
        QCOMPARE(status.size(), withWellResults ? 1 : 0);
        if (withWellResults) {
            QVariantList expectedStatus(1 + 96, 0);
            expectedStatus[1 + 95] = 1;
            QCOMPARE(valuesOf(status.first()), expectedStatus);
        }
    }

    void deviceFailures()
    {
        auto test = newTest(m_policy);
        QTemporaryDir dir;
        // QFile does not create missing folders, so opening fails, and no file may be left behind.
        QFile unopenable(dir.filePath(QStringLiteral("missing/folder/file.tovira")));
        QVERIFY(!BinaryFileWriter(&unopenable).write(test.data(), true));
        QVERIFY(!unopenable.exists());

        // A device that opens but takes nothing must not be reported as written.
        FailingDevice failing;
        QVERIFY(!BinaryFileWriter(&failing).write(test.data(), true));
    }
};

// The include below is needed because a class with Q_OBJECT is defined in this .cpp, and its
// generated code has to be compiled along with it.
QTEST_MAIN(TestBinaryFileWriter)
#include "tst_binaryfilewriter.moc"
