#include "CraftedWorkbooks.h"
#include "XlTestFiles.h"
#include "XlTypes.h"
#include "XlZipReader.h"

#include <QRandomGenerator>
#include <QTest>

// Entries read piece by piece as they inflate: the pieces make the entry, damage shows at its end,
// and the bound on all bytes inflated refuses the entry that would pass it.
class tst_XlZipReader : public QObject
{
    Q_OBJECT

private slots:
    void piecesMakeTheEntry_data();
    void piecesMakeTheEntry();
    void damageShowsAtTheEnd();
    void boundOnAllEntries_data();
    void boundOnAllEntries();
    void handDeflatedRuns_data();
    void handDeflatedRuns();
};

namespace {

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

void tst_XlZipReader::piecesMakeTheEntry_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("deflate");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("empty") << QByteArray() << true << 4096;
    QTest::newRow("stored") << noise(100000, 1) << false << 4096;
    QTest::newRow("deflated noise") << noise(300000, 2) << true << 777;
    QTest::newRow("deflated text, large pieces") << QByteArray(3 << 20, 'x') << true << (1 << 20);
    QTest::newRow("one byte at a time") << QByteArray("<r>abc</r>") << true << 1;
}

void tst_XlZipReader::piecesMakeTheEntry()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, deflate);
    QFETCH(int, pieceSize);
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(xltest::buildZip({ { QStringLiteral("Part.xml"), data, deflate } }), &error));
    QVERIFY2(reader.beginEntry(QStringLiteral("part.xml"), &error), qPrintable(error));
    QByteArray pieces;
    QByteArray piece(pieceSize, '\0');
    qint64 n = 0;
    while ((n = reader.readEntry(piece.data(), pieceSize, &error)) > 0) {
        QVERIFY(n <= pieceSize);
        pieces.append(piece.constData(), n);
    }
    QCOMPARE(n, 0);
    QCOMPARE(pieces, data);
    QCOMPARE(reader.totalRead(), data.size());
    QByteArray whole;
    QVERIFY(reader.read(QStringLiteral("PART.XML"), &whole, &error));
    QCOMPARE(whole, data);
}

void tst_XlZipReader::damageShowsAtTheEnd()
{
    // A check sum that does not match the bytes: every piece comes, and the end says so.
    xltest::ZipEntry entry = crafted::deflatedEntry(QStringLiteral("a.xml"), QByteArray(100000, 'a'));
    entry.crc ^= 1;
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(xltest::buildZip({ entry }), &error));
    QVERIFY(reader.beginEntry(QStringLiteral("a.xml"), &error));
    char piece[4096];
    qint64 total = 0;
    qint64 n = 0;
    while ((n = reader.readEntry(piece, sizeof piece, &error)) > 0)
        total += n;
    QCOMPARE(n, -1);
    QCOMPARE(total, 100000);
    QVERIFY2(error.contains(QLatin1String("check sum")), qPrintable(error));
    QVERIFY(reader.readEntry(piece, sizeof piece, &error) < 0);
}

void tst_XlZipReader::boundOnAllEntries_data()
{
    QTest::addColumn<qint64>("declared"); // the size the second entry declares; -1 for its own
    QTest::addColumn<QString>("message");
    QTest::newRow("declared past the bound") << qint64(-1) << "too large";
    // The inflater stops at the declared size, so an entry that declares less ends damaged.
    QTest::newRow("declared within the bound") << qint64(1000) << "check sum";
}

void tst_XlZipReader::boundOnAllEntries()
{
    QFETCH(qint64, declared);
    QFETCH(QString, message);
    xltest::ZipEntry second = crafted::deflatedEntry(QStringLiteral("b.xml"), QByteArray(60000, 'b'));
    if (declared >= 0)
        second.declaredSize = declared;
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(
        xltest::buildZip({ { QStringLiteral("a.xml"), QByteArray(50000, 'a') }, second }), &error));
    reader.setMaxTotalBytes(100000);
    QByteArray bytes;
    QVERIFY(reader.read(QStringLiteral("a.xml"), &bytes, &error));
    QVERIFY(!reader.read(QStringLiteral("b.xml"), &bytes, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(bytes.isEmpty());
    QVERIFY(reader.totalRead() <= 100000);
}

// The crafted workbooks' entries of repeated runs, deflated by hand past a few megabytes, inflate
// to the runs with the check sum that zlib finds for them.
void tst_XlZipReader::handDeflatedRuns_data()
{
    using crafted::once;
    using crafted::repeated;
    QTest::addColumn<crafted::Runs>("runs");
    QTest::newRow("by zlib") << crafted::Runs { once("<a>"), repeated("<c><v>1</v></c>", 1000),
        once("</a>") };
    QTest::newRow("by hand") << crafted::Runs { once("<a>"), repeated("<c><v>1</v></c>", 400000), once("<b>"),
        { QByteArray("xyz"), 5000001 }, once("</a>") };
    QTest::newRow("by hand, a long pattern")
        << crafted::Runs { repeated(noise(40000, 7), 3), { "a", 6000000 }, once(noise(10, 3)) };
}

void tst_XlZipReader::handDeflatedRuns()
{
    QFETCH(crafted::Runs, runs);
    const QByteArray expected = crafted::bytesOf(runs);
    QCOMPARE(crafted::crc32OfRuns(runs), xltest::crc32(expected));
    const xltest::ZipEntry entry = crafted::repeatedEntry(QStringLiteral("part.xml"), runs);
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(xltest::buildZip({ entry }), &error));
    QByteArray read;
    QVERIFY2(reader.read(QStringLiteral("part.xml"), &read, &error), qPrintable(error));
    QCOMPARE(read.size(), expected.size());
    QVERIFY(read == expected);
}

QTEST_GUILESS_MAIN(tst_XlZipReader)
#include "tst_xlzipreader.moc"
