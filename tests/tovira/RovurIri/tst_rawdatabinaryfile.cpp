/*
 * Builds raw-data files byte by byte in memory, writes them to a temporary folder and checks what
 * CRawDataBinaryFile reads back. A file is a header followed by records, both laid out for a given
 * format version; the tests compare either the decoded fields or the number that lastError()
 * returns. In the cases here 0 is success, 2 the end of the records, 3 no open file, 5 a bad
 * header, 6 an unknown version, 8 a failed check value and 9 a damaged record. The functions that
 * expand compressed count arrays are also called directly, without a file.
 */
#include "CRawDataBinaryFile.h"
#include "HandBuiltBytes.h"
#include "OzdCraftedShapes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace HandBuilt;

namespace {
// Returns false when the file cannot be opened or takes fewer bytes than given, so the caller's
// QVERIFY stops before a partial file is read. The local QFile closes on return, which flushes the
// data before the reader opens the same path.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Multiplying by 257 changes both bytes of the count from one step to the next, so swapped bytes
// or a shifted array show up: 3 (0x0003), 260 (0x0104), 517 (0x0205). The mask wraps large values,
// such as 65538 to 2 at i = 255. With n = 0 the list is empty.
QList<unsigned short> ramp(int n)
{
    QList<unsigned short> counts;
    for (int i = 0; i < n; ++i)
        counts.append(static_cast<unsigned short>((i * 257 + 3) & 0xffff));
    return counts;
}

// Sets what the tests vary and leaves the other fields at the defaults of Record. The focus scan
// has seven counts whatever the well scan holds, so mixing up the two arrays is noticed.
Record signedRecord(int plate, int well, const QList<unsigned short>& counts)
{
    Record r;
    r.plate = plate;
    r.well = well;
    r.focus = storedZlibBlock(countBytes(ramp(7)));
    r.wellScan = storedZlibBlock(countBytes(counts));
    // The value covers the two compressed blocks, not the counts inside them, so it has to be
    // computed after both are set. Replacing a block later without computing it again makes the
    // reader report 8.
    r.check = checkValue(r.focus, r.wellScan);
    return r;
}
} // namespace

// Qt Test runs the private slots in order of declaration and feeds a slot with the rows of the
// function of the same name plus _data. The tests share the folder but no reader, and each writes
// the files it reads, so one can be run alone.
class tst_RawDataBinaryFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the tests and skips them if it fails, since they would have no
    // folder to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsHandBuiltFile();
    void olderVersionsKeepDefaults();
    void statusCodes_data();
    void statusCodes();
    void otherStatusCodes();
    void oddExpandedLength();
    void countArrays_data();
    void countArrays();
    void countArrayLongerThanDeclared();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_RawDataBinaryFile::readsHandBuiltFile()
{
    const QList<unsigned short> counts = ramp(1000);
    QByteArray file = header(QStringLiteral("TAVIK-SPRAX"), 5,
        { QStringLiteral("Template: <test/>"), QStringLiteral("PlateTypes: a;b") });
    Record first = signedRecord(0, 5, counts);
    // The three failure counters get different values, 4, 1 and 2, so that a reader that swaps two
    // of them fails the comparison below.
    first.plateTypeIndex = 1;
    first.totalFailures = 4;
    first.focusFailures = 1;
    first.wellFailures = 2;
    first.extended = true;
    file += record(first, 5);
    // With no counts the record still carries a well scan block, so this covers an array that is
    // present but expands to nothing.
    file += record(signedRecord(1, 383, {}), 5);
    QVERIFY(writeBytes(path("hand.ozd"), file));

    CRawDataBinaryFile raw;
    QVERIFY(raw.open(path("hand.ozd"), CRawDataBinaryFile::Read));
    QVERIFY(raw.isOpen());
    QCOMPARE(raw.lastError(), 0);
    QStringList lines;
    QVERIFY(raw.headerLines(lines));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Template: <test/>"));

    QStringList texts;
    CFileWellResult r;
    QVERIFY(raw.readNextRecord(texts, r));
    QCOMPARE(texts, QStringList { QStringLiteral("rec") });
    QCOMPARE(r.m_plateNumber, 0);
    QCOMPARE(r.m_wellNumber, 5);
    QCOMPARE(r.m_focusBinSizeMicroSeconds, 100);
    QCOMPARE(r.m_focusBins, ramp(7));
    QCOMPARE(r.m_wellScanBinSizeMicroSeconds, 10);
    QCOMPARE(r.m_wellScanBins, counts);
    QVERIFY(r.m_hasAlgResults);
    // This value is not set above or in signedRecord; like the other expected values not set
    // there, it comes from the hand-built record helpers.
    QCOMPARE(r.m_baselineNoise, 2.5);
    QCOMPARE(r.m_outerFocusPeakMicroSteps, 1200);
    QCOMPARE(r.m_innerFocusPeakMicroSteps, 1100);
    QCOMPARE(r.m_temperatureC, 25.5);
    QCOMPARE(r.m_outerFocusPeakCounts, 777);
    QCOMPARE(r.m_plateTypeIndex, 1);
    QCOMPARE(r.m_plateStatus, 3);
    QCOMPARE(r.m_numTotalFailures, 4);
    QCOMPARE(r.m_startTime, QDateTime(QDate::fromJulianDay(2461000), QTime(1, 0), Qt::UTC));
    QCOMPARE(r.m_plateTemperatureC, 30.25);
    QCOMPARE(r.m_numFocusFailures, 1);
    QCOMPARE(r.m_numWellScanFailures, 2);
    QVERIFY(r.m_isExtendedScan);
    QVERIFY(
        r.debugText().startsWith(QStringLiteral("FileWellResult: m_plateNumber = 0, m_wellNumber = 5, ")));

    CFileWellResult second;
    QVERIFY(raw.readNextRecord(texts, second));
    QCOMPARE(second.m_wellNumber, 383);
    QVERIFY(second.m_wellScanBins.isEmpty());
    // Running out exactly at a record boundary gives 2. A file that stops inside a record gives 9,
    // as the status rows show.
    QVERIFY(!raw.readNextRecord(texts, second));
    QCOMPARE(raw.lastError(), 2);

    // Has to leave the end-of-file state and return to the first record behind the header: the
    // next read gives well 5 again.
    QVERIFY(raw.rewind());
    CFileWellResult again;
    QVERIFY(raw.readNextRecord(texts, again));
    QCOMPARE(again.m_wellNumber, 5);
    raw.close();
    QVERIFY(!raw.isOpen());
    QVERIFY(!raw.readNextRecord(texts, again));
    QCOMPARE(raw.lastError(), 3);
}

void tst_RawDataBinaryFile::olderVersionsKeepDefaults()
{
    // A field that the version does not carry has to keep the reader's default: the plate type
    // index is -1 for versions 1 and 2 and reads as 0 from version 3, and the start time is null
    // up to version 3 and set for version 4.
    for (int version : { 1, 2, 3, 4 }) {
        const QByteArray file = header(QStringLiteral("TAVIK-SPRAX"), version, { QStringLiteral("x: y") })
            + record(signedRecord(0, 1, ramp(10)), version);
        QVERIFY(writeBytes(path("old.ozd"), file));
        CRawDataBinaryFile raw;
        QVERIFY(raw.open(path("old.ozd"), CRawDataBinaryFile::Read));
        QStringList texts;
        CFileWellResult r;
        QVERIFY2(raw.readNextRecord(texts, r), qPrintable(QString::number(version)));
        QCOMPARE(r.m_wellScanBins, ramp(10));
        QCOMPARE(r.m_plateTypeIndex, version > 2 ? 0 : -1);
        QCOMPARE(r.m_startTime.isNull(), version <= 3);
        QVERIFY(!r.m_isExtendedScan);
        // Ending with 2 shows that the record was consumed to its last byte. A wrong field size
        // for this version would leave bytes over or run short.
        QVERIFY(!raw.readNextRecord(texts, r));
        QCOMPARE(raw.lastError(), 2);
    }
}

void tst_RawDataBinaryFile::statusCodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("status");

    const QByteArray head = header(QStringLiteral("TAVIK-SPRAX"), 5, { QStringLiteral("a: b") });
    const QByteArray good = record(signedRecord(0, 0, ramp(50)), 5);
    // Row names begin with the expected code. It is the code of open() when the second column is
    // false, otherwise that of the first readNextRecord().
    QTest::newRow("0 good record") << head + good << true << 0;
    QTest::newRow("5 wrong magic") << header(QStringLiteral("TAVIK-SPRAY"), 5, {}) << false << 5;
    QTest::newRow("5 magic in lower case") << header(QStringLiteral("tavik-sprax"), 5, {}) << false << 5;
    QTest::newRow("5 cut header") << head.left(head.size() - 3) << false << 5;
    QTest::newRow("5 empty file") << QByteArray() << false << 5;
    QTest::newRow("5 version 0") << header(QStringLiteral("TAVIK-SPRAX"), 0, {}) << false << 5;
    QTest::newRow("6 version 6") << header(QStringLiteral("TAVIK-SPRAX"), 6, {}) << false << 6;
    QTest::newRow("2 no records") << head << true << 2;
    QTest::newRow("9 cut inside the lead") << head + good.left(3) << true << 9;
    QTest::newRow("9 cut inside the record") << head + good.left(good.size() - 1) << true << 9;
    QTest::newRow("9 cut inside an array") << head + good.left(good.size() / 2) << true << 9;

    Record changed = signedRecord(0, 0, ramp(50));
    // The new block is well formed, but the check value still belongs to the one with 50 counts,
    // so the mismatch alone leads to 8.
    changed.wellScan = storedZlibBlock(countBytes(ramp(51)));
    QTest::newRow("8 arrays changed after writing") << head + record(changed, 5) << true << 8;
    Record unchecked = changed;
    // Zero turns the comparison off, so the records copied from this one get as far as the
    // expansion of their arrays.
    unchecked.check = 0;
    QTest::newRow("0 check value 0 accepts any arrays") << head + record(unchecked, 5) << true << 0;
    Record broken = unchecked;
    broken.wellScan = storedZlibBlock(countBytes(ramp(50)));
    // Four size bytes, two zlib header bytes and one block header byte come first, so index 8 is
    // the high byte of the block length. Fifty counts are 100 bytes, and the length turns from
    // 0x0064 into 0x0764.
    broken.wellScan[8] = char(0x07); // the stored block length no longer matches its complement
    QTest::newRow("9 array that does not expand, check 0") << head + record(broken, 5) << true << 9;
    Record bomb = unchecked;
    bomb.wellScan = storedZlibBlock(countBytes(ramp(50)));
    // The size prefix is big-endian, so its first byte weighs most: 0x00000064 becomes 0x7f000064.
    bomb.wellScan[0] = char(0x7f); // declares about 2 GB
    QTest::newRow("9 declared expansion over the bound") << head + record(bomb, 5) << true << 9;

    // From here on the fields are appended one by one, so that a count or a length can claim more
    // than the bytes that follow it.
    QByteArray hugeTexts = head;
    be64(hugeTexts, 1);
    be32(hugeTexts, 0x7fffffff); // text count
    QTest::newRow("9 oversized text count") << hugeTexts << true << 9;
    QByteArray hugeArray = head;
    be64(hugeArray, 1);
    texts(hugeArray, {});
    be32(hugeArray, 0);
    be32(hugeArray, 0);
    be32(hugeArray, 10);
    be32(hugeArray, 0x7ffffff0); // array length far beyond the file
    QTest::newRow("9 array length beyond the file") << hugeArray << true << 9;
    QByteArray oddText = head;
    be64(oddText, 1);
    be32(oddText, 1);
    // A UTF-16 unit takes two bytes, so three bytes cannot be a whole text, although exactly three
    // follow.
    be32(oddText, 3); // odd UTF-16 byte length
    oddText.append("abc");
    QTest::newRow("9 odd text length") << oddText << true << 9;
    QByteArray hugeHeader;
    text(hugeHeader, QStringLiteral("TAVIK-SPRAX"));
    be32(hugeHeader, 5);
    // An impossible count in the header already fails open() with 5, while one in a record lets
    // the file open and gives 9 on reading.
    be32(hugeHeader, 0x40000000);
    QTest::newRow("5 oversized header line count") << hugeHeader << false << 5;
}

void tst_RawDataBinaryFile::statusCodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    QFETCH(int, status);
    QVERIFY(writeBytes(path("s.ozd"), bytes));
    CRawDataBinaryFile raw;
    QCOMPARE(raw.open(path("s.ozd"), CRawDataBinaryFile::Read), opens);
    if (!opens) {
        QCOMPARE(raw.lastError(), status);
        QVERIFY(!raw.isOpen());
        return;
    }
    QStringList texts;
    CFileWellResult r;
    QCOMPARE(raw.readNextRecord(texts, r), status == 0);
    QCOMPARE(raw.lastError(), status);

    // A scan checks the same, the arrays' expansion aside.
    const QByteArray tag(QTest::currentDataTag());
    // Both rows have the check value 0 and damage that shows only on expansion. They are matched
    // by name, so renaming one in statusCodes_data needs the same change here.
    const int scanStatus
        = tag == "9 array that does not expand, check 0" || tag == "9 declared expansion over the bound"
        ? 0
        : status;
    // Rewinding has to work after a failed read too, since most rows arrive here with an error
    // set.
    QVERIFY(raw.rewind());
    CFileWellResult scanned;
    // Filled beforehand, so a scan that merely left the bins untouched would fail the emptiness
    // test below.
    scanned.m_wellScanBins = { 1, 2 };
    QCOMPARE(raw.scanNextRecord(texts, scanned), scanStatus == 0);
    QCOMPARE(raw.lastError(), scanStatus);
    if (scanStatus == 0)
        QVERIFY(scanned.m_wellScanBins.isEmpty() && scanned.m_focusBins.isEmpty());
}

// One reader goes through these failures in turn: 3 when the file does not exist or nothing is
// open, 1 for an unknown mode, 4 when the file cannot be created, 7 when the header has no lines.
// In the last case the file itself opens normally.
void tst_RawDataBinaryFile::otherStatusCodes()
{
    CRawDataBinaryFile raw;
    QVERIFY(!raw.open(path("missing.ozd"), CRawDataBinaryFile::Read));
    QCOMPARE(raw.lastError(), 3);
    QVERIFY(!raw.rewind());
    QCOMPARE(raw.lastError(), 3);
    QVERIFY(!raw.open(path("x.ozd"), 9));
    QCOMPARE(raw.lastError(), 1);
    QVERIFY(!raw.open(path("no/such/folder/x.ozd"), CRawDataBinaryFile::Write));
    QCOMPARE(raw.lastError(), 4);
    QVERIFY(writeBytes(path("nolines.ozd"), header(QStringLiteral("TAVIK-SPRAX"), 3, {})));
    QVERIFY(raw.open(path("nolines.ozd"), CRawDataBinaryFile::Read));
    QStringList lines;
    QVERIFY(!raw.headerLines(lines));
    QCOMPARE(raw.lastError(), 7);
}

void tst_RawDataBinaryFile::oddExpandedLength()
{
    Record r;
    // 2001 bytes are 1000 whole counts and one byte over, which is dropped without failing the
    // record. Both bytes of a count are 1, hence 0x0101 in either byte order.
    r.wellScan = storedZlibBlock(QByteArray(2001, char(1)));
    QVERIFY(writeBytes(
        path("odd.ozd"), header(QStringLiteral("TAVIK-SPRAX"), 5, { QStringLiteral("a") }) + record(r, 5)));
    CRawDataBinaryFile raw;
    QVERIFY(raw.open(path("odd.ozd"), CRawDataBinaryFile::Read));
    QStringList texts;
    CFileWellResult result;
    QVERIFY(raw.readNextRecord(texts, result));
    QCOMPARE(result.m_wellScanBins.size(), 1000);
    QCOMPARE(result.m_wellScanBins.first(), static_cast<unsigned short>(0x0101));
}

void tst_RawDataBinaryFile::countArrays_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<unsigned short>>("bins");
    QTest::addColumn<qint64>("declared");

    // These are 300002 bytes. A stored block holds at most 65535, so the stream needs several
    // blocks and the expansion has to carry on across their borders.
    const QList<unsigned short> counts = ramp(150001);
    const QByteArray bytes = countBytes(counts);
    const QByteArray good = storedZlibBlock(bytes);
    const auto size = quint32(bytes.size());
    const QByteArray odd = storedZlibBlock(bytes + QByteArray(1, '\x7f'));
    // The limit on the declared size, 134217728 bytes. For a larger claim expandedBytes() returns
    // this limit, not the claim.
    const qint64 bound = 128LL * 1024 * 1024;
    QTest::newRow("whole block") << good << true << counts << qint64(size);
    QTest::newRow("odd last byte is no bin") << odd << true << counts << qint64(size + 1);
    QTest::newRow("zlib's own stream") << qCompress(bytes, 9) << true << counts << qint64(size);
    QTest::newRow("no array") << QByteArray() << true << QList<unsigned short>() << qint64(0);
    // A declared size of 0 succeeds without bins even though the stream holds data, while the rows
    // below are refused for being two bytes off.
    QTest::newRow("declared empty") << withDeclaredSize(good, 0) << true << QList<unsigned short>()
                                    << qint64(0);
    QTest::newRow("declares more than it holds")
        << withDeclaredSize(good, size + 2) << false << QList<unsigned short>() << qint64(size + 2);
    QTest::newRow("declares less than it holds")
        << withDeclaredSize(good, size - 2) << false << QList<unsigned short>() << qint64(size - 2);
    QTest::newRow("declares past the bound")
        << withDeclaredSize(good, quint32(bound + 2)) << false << QList<unsigned short>() << bound;
    // The size is within the limit here, so the refusal has to come from the stream, which cannot
    // fill it.
    QTest::newRow("the bound itself, with a stream of nothing") << withDeclaredSize(qCompress(QByteArray()),
        quint32(bound)) << false << QList<unsigned short>() << bound;
    QTest::newRow("cut short") << good.left(good.size() / 2) << false << QList<unsigned short>()
                               << qint64(size);
    QByteArray badSum = good;
    // XOR with a non-zero value changes the last checksum byte whatever it was. The counts before
    // it are intact, so the block is refused only if the checksum is verified at the end.
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) ^ 0x5a);
    QTest::newRow("wrong checksum") << badSum << false << QList<unsigned short>() << qint64(size);
    // The size prefix stays intact. The byte 0x13 cannot start a zlib stream, whose first byte has
    // 8 in its low four bits for deflate.
    QTest::newRow("not a zlib stream")
        << good.left(4) + QByteArray(200, '\x13') << false << QList<unsigned short>() << qint64(size);
    // Three bytes are less than the four-byte size, so nothing is declared and the block is
    // refused, unlike the empty block above, which counts as no array.
    QTest::newRow("size only") << good.left(3) << false << QList<unsigned short>() << qint64(0);
    const QList<unsigned short> pattern { 0, 40, 65535 };
    QList<unsigned short> repeated;
    for (int i = 0; i < 3000000; ++i)
        repeated.append(pattern.at(i % 3));
    QTest::newRow("tightly compressed")
        << OzdCraftedShapes::repeatedCounts(pattern, 3000000) << true << repeated << qint64(6000000);
}

// The well scan is inflated into its bins and the focus scan only checked, piece by piece: the
// two agree on every block, and the bins are the counts least significant byte first.
void tst_RawDataBinaryFile::countArrays()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, ok);
    QFETCH(QList<unsigned short>, bins);
    QFETCH(qint64, declared);
    // Starts with old contents: a refused block has to leave the list empty, so expandBins() must
    // clear it on failure as well.
    QList<unsigned short> out { 1, 2, 3 };
    QCOMPARE(CRawDataBinaryFile::expandBins(block, &out), ok);
    QCOMPARE(CRawDataBinaryFile::expands(block), ok);
    QCOMPARE(out.size(), bins.size());
    // Qt 6.4 compares two empty lists with memcmp on a null pointer: compare what there is.
    QVERIFY(bins.isEmpty() || out == bins);
    QCOMPARE(CRawDataBinaryFile::expandedBytes(block), declared);
}

// 64 MiB of zeros, about 64 KiB compressed, that declares 1 KiB: refused after inflating just past
// the declared size, into bins or into the pieces of the check.
void tst_RawDataBinaryFile::countArrayLongerThanDeclared()
{
    const QByteArray block
        = withDeclaredSize(OzdCraftedShapes::repeatedCounts({ 0 }, 32 * 1024 * 1024), 1024);
    // Guards the premise of the test: the block expands to at least 64 times its own size.
    QVERIFY(block.size() < 1024 * 1024);
    QList<unsigned short> out;
    QVERIFY(!CRawDataBinaryFile::expandBins(block, &out));
    QVERIFY(out.isEmpty());
    QVERIFY(!CRawDataBinaryFile::expands(block));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, after the definition.
QTEST_MAIN(tst_RawDataBinaryFile)
#include "tst_rawdatabinaryfile.moc"
