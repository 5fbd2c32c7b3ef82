/*
 * Checks RovurIriLimits::boundedUncompress against blocks made with qCompress and then damaged or
 * given another declared size. expands_data pairs a block and a byte limit with the expected
 * verdict and output, expands runs each row, and a separate test gives a stream far longer than it
 * declares.
 */
#include "HandBuiltBytes.h"
#include "RovurIriLimits.h"

#include <QTest>

// Expansion of the instrument's compressed blocks: exact declared size, bounded output.
class tst_BoundedUncompress : public QObject
{
    Q_OBJECT

private slots:
    void expands_data();
    void expands();
    void streamLongerThanDeclaredStopsAtTheBound();
};

using HandBuilt::withDeclaredSize;

namespace {
// The product stays below 2^32 (299999 * 7919 is about 2.38 billion), so the bytes repeat with a
// period of 251 and the block compresses well.
QByteArray payload()
{
    QByteArray data;
    data.reserve(300000);
    for (quint32 i = 0; i < 300000; ++i)
        data.append(char((i * 7919u) % 251u));
    return data;
}
} // namespace

void tst_BoundedUncompress::expands_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray data = payload();
    const QByteArray good = qCompress(data);
    const auto size = quint32(data.size());
    QTest::newRow("whole block") << good << qsizetype(data.size()) << true << data;
    // The block itself is whole; the limit one byte under its declared size is what refuses it.
    QTest::newRow("larger than allowed") << good << qsizetype(data.size() - 1) << false << QByteArray();
    QTest::newRow("declares more than it holds")
        << withDeclaredSize(good, size + 1) << qsizetype(1 << 24) << false << QByteArray();
    QTest::newRow("declares less than it holds")
        << withDeclaredSize(good, size - 1) << qsizetype(1 << 24) << false << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() / 2) << qsizetype(1 << 24) << false << QByteArray();
    QByteArray badSum = good;
    // Flipping bits in the last byte changes the Adler-32 sum that closes a zlib stream, while the
    // data before it stays intact.
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) ^ 0x5a);
    QTest::newRow("wrong checksum") << badSum << qsizetype(1 << 24) << false << QByteArray();
    QByteArray garbage = good.left(4) + QByteArray(200, '\x13');
    QTest::newRow("not a zlib stream") << garbage << qsizetype(1 << 24) << false << QByteArray();
    QTest::newRow("size only") << good.left(3) << qsizetype(1 << 24) << false << QByteArray();
    // A declared size of 0 is accepted with empty output although a stream follows.
    QTest::newRow("declared empty") << withDeclaredSize(good, 0) << qsizetype(1 << 24) << true
                                    << QByteArray();
}

void tst_BoundedUncompress::expands()
{
    QFETCH(QByteArray, block);
    QFETCH(qsizetype, maxBytes);
    QFETCH(bool, ok);
    QFETCH(QByteArray, expected);
    // Starts filled, so a refusal has to clear the output rather than leave it alone.
    QByteArray out("stale");
    QCOMPARE(RovurIriLimits::boundedUncompress(block, maxBytes, &out), ok);
    QCOMPARE(out, expected);
}

// 64 MiB of zeros, about 64 KiB compressed, that declares 1 KiB: refused after inflating just past
// the declared size.
void tst_BoundedUncompress::streamLongerThanDeclaredStopsAtTheBound()
{
    const QByteArray block = qCompress(QByteArray(64 * 1024 * 1024, '\0'));
    QVERIFY(block.size() < 1024 * 1024);
    QByteArray out;
    // The limit of 1 GiB is far above both sizes, so the refusal has to come from the declared
    // 1024 bytes.
    QVERIFY(!RovurIriLimits::boundedUncompress(withDeclaredSize(block, 1024), qsizetype(1) << 30, &out));
    QVERIFY(out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BoundedUncompress)
#include "tst_boundeduncompress.moc"
