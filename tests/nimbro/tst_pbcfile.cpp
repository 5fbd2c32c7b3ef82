#include "PBCFile.h"
#include "PhotonCountFileBytes.h"
#include "Utils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

// Photon-count files of the older instrument decoded from bytes built here: header, marker,
// 4-byte records and tail.
class TestPBCFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QByteArray build(const QList<unsigned short>& counts, int header, int tail, unsigned seed = 1)
    {
        return PhotonCountFile::build(counts, header, tail, seed);
    }

    static QByteArray fromHex(const char* hex) { return QByteArray::fromHex(hex); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        return PhotonCountFile::write(m_dir.filePath(name), bytes);
    }

private slots:
    void bigEndianWord()
    {
        Utils u;
        QCOMPARE(u.bigEndianWord(0xFF, 0xEB), 0xFFEB);
        QCOMPARE(u.bigEndianWord(0x01, 0x02), 258);
        QCOMPARE(u.bigEndianWord(0x00, 0xFF), 255);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QList<unsigned short>>("counts");
        // Marker at 6, size 20: (20 - 8 - 2) / 4 = 2 records, at 8 and 12.
        QTest::newRow("marker at 6") << fromHex("0102030405 06 FFEB 1234 FFEB ABCD 0000 9999") << true
                                     << QList<unsigned short> { 0x1234, 0xABCD };
        // FF EB at offset 1 is no marker; the pair at 4 is.
        QTest::newRow("odd offset is no marker")
            << fromHex("00FFEB00 FFEB 0005 0000 0006 0000 0000") << true << QList<unsigned short> { 5, 6 };
        QTest::newRow("no marker") << fromHex("00FFEB00 0102 0304") << false << QList<unsigned short> {};
        QTest::newRow("empty") << QByteArray() << false << QList<unsigned short> {};
        QTest::newRow("odd length, no whole pair with the marker")
            << fromHex("0000FF") << false << QList<unsigned short> {};
        // Fewer than two bytes after the marker: no record, nothing read beyond the end.
        QTest::newRow("marker last") << fromHex("0000FFEB") << true << QList<unsigned short> {};
        QTest::newRow("one byte after the marker") << fromHex("FFEB00") << true << QList<unsigned short> {};
        QTest::newRow("five bytes after the marker")
            << fromHex("FFEB0102030405") << true << QList<unsigned short> {};
        QTest::newRow("six bytes after the marker")
            << fromHex("FFEB010203040506") << true << QList<unsigned short> { 0x0102 };
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, found);
        QFETCH(QList<unsigned short>, counts);
        PBCFile file;
        file.samples = { 7, 7, 7 };
        QCOMPARE(Utils().parsePhotonCountBytes(bytes, file), found);
        QCOMPARE(file.samples, counts);
    }

    // Any even header and a tail of 2 to 5 bytes; the record bytes after each count never matter.
    void roundTrip_data()
    {
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("tail");
        for (int header : { 0, 2, 64, 510 })
            for (int tail = 2; tail <= 5; ++tail)
                QTest::addRow("header %d tail %d", header, tail) << header << tail;
    }
    void roundTrip()
    {
        QFETCH(int, header);
        QFETCH(int, tail);
        std::mt19937 gen(unsigned(header * 10 + tail));
        std::uniform_int_distribution<int> count(0, 65535);
        QList<unsigned short> counts(1000);
        for (auto& c : counts)
            c = (unsigned short)count(gen);
        counts[17] = 0xFFEB; // a count equal to the marker is still a count
        for (unsigned seed : { 1u, 2u }) {
            PBCFile file;
            QVERIFY(Utils().parsePhotonCountBytes(build(counts, header, tail, seed), file));
            QCOMPARE(file.samples, counts);
        }
    }

    void readFile()
    {
        QList<unsigned short> counts;
        for (int i = 0; i < 5000; ++i)
            counts.append((unsigned short)(i * 13 % 65536));
        const QString path = write(QStringLiteral("scan.pbc"), build(counts, 128, 3));
        QVERIFY(!path.isEmpty());
        PBCFile file;
        QCOMPARE(readPhotonCountFile(path, file), 0);
        QCOMPARE(file.samples, counts);
    }

    void readFailures()
    {
        PBCFile file;
        file.samples = { 1, 2 };
        QCOMPARE(readPhotonCountFile(m_dir.filePath(QStringLiteral("missing.pbc")), file),
            int(PhotonCountFileUnreadable));
        QVERIFY(file.samples.isEmpty());

        file.samples = { 1, 2 };
        const QString noMarker = write(QStringLiteral("nomarker.pbc"), fromHex("0001000200030004"));
        QCOMPARE(readPhotonCountFile(noMarker, file), int(PhotonCountFileNoMarker));
        QVERIFY(file.samples.isEmpty());

        const QString empty = write(QStringLiteral("empty.pbc"), QByteArray());
        QCOMPARE(readPhotonCountFile(empty, file), int(PhotonCountFileNoMarker));

        // Cut inside the last record: only whole records followed by two more bytes count.
        const QByteArray whole = build({ 10, 20, 30, 40 }, 4, 2);
        const QString cut = write(QStringLiteral("cut.pbc"), whole.left(whole.size() - 3));
        QCOMPARE(readPhotonCountFile(cut, file), 0);
        QCOMPARE(file.samples, (QList<unsigned short> { 10, 20, 30 }));
    }
};

QTEST_GUILESS_MAIN(TestPBCFile)
#include "tst_pbcfile.moc"
