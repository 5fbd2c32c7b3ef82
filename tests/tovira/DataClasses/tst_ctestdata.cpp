/*
 * Checks the plain record CTestData on its own: what a new one holds, that copies and clones stand
 * alone, and that its name setter stores text unchanged. Each slot builds its own records, so the
 * slots share no state and can run in any sequence.
 */
#include "CTestData.h"

#include <QTest>

#include <memory>

class TestCTestData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void copyAndClone();
    void settersAcceptAnything();
};

void TestCTestData::defaults()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const CTestData item;
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QVERIFY(item.name().isEmpty());
    QVERIFY(item.description().isEmpty());
    QCOMPARE(item.createdBy(), QStringLiteral("USERNAME"));
    // A fixed offset, not local time (Qt names a fixed offset of 0 UTC).
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    QCOMPARE(item.createdOn().offsetFromUtc(), offset);
    QCOMPARE(item.createdOn().timeSpec(), offset == 0 ? Qt::UTC : Qt::OffsetFromUTC);
    // QDateTime compares instants, so the UTC bounds work against a time with another offset. One
    // millisecond of slack on each side allows for rounding between the clock readings.
    QVERIFY(item.createdOn() >= before.addMSecs(-1));
    QVERIFY(item.createdOn() <= after.addMSecs(1));
}

void TestCTestData::copyAndClone()
{
    CTestData item;
    item.setName("Plate 1");
    item.setDescription("desc");
    item.setCreatedBy("alice");
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30), Qt::OffsetFromUTC, 3600);
    item.setCreatedOn(when);

    const CTestData copy = item;
    std::unique_ptr<CTestData> clone(item.clone());
    for (const CTestData* c : { &copy, static_cast<const CTestData*>(clone.get()) }) {
        QCOMPARE(c->name(), QStringLiteral("Plate 1"));
        QCOMPARE(c->description(), QStringLiteral("desc"));
        QCOMPARE(c->createdBy(), QStringLiteral("alice"));
        QCOMPARE(c->createdOn(), when);
        // Equality of two QDateTime values ignores their offsets, so a lost offset would pass the
        // check above.
        QCOMPARE(c->createdOn().offsetFromUtc(), 3600);
    }
    // Changing the source afterwards shows that the clone holds its own name.
    item.setName("changed");
    QCOMPARE(clone->name(), QStringLiteral("Plate 1"));
}

void TestCTestData::settersAcceptAnything()
{
    CTestData item;
    item.setName(QString());
    QVERIFY(item.name().isEmpty());
    const QString padded = QStringLiteral("  spaced  ");
    item.setName(padded);
    QCOMPARE(item.name(), padded);
    item.setName(QString(500, QLatin1Char('x')));
    QCOMPARE(item.name().size(), 500);
}

QTEST_GUILESS_MAIN(TestCTestData)
#include "tst_ctestdata.moc"
