/*
 * Covers the group record: the colour, icon and text that come with a type, equality and order,
 * streaming and cloning. The icon follows the type, so the tests compare icons with what
 * iconForType returns. Only name and type pass through the stream; description and creator of the
 * reading record stay as they were. Creator and creation date do not count for equality either,
 * but the description does.
 */
#include "CGroupData.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

class TestCGroupData : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void equalityAndOrder();
    void setTypeReplacesIcon();
    void streamRoundTrip();
    void streamKeepsCallerVersion();
    void truncatedStreamChangesNothing();
    void cloneThroughBase();
};

void TestCGroupData::construction_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<QString>("text");

    QTest::newRow("standard") << 0 << QColor(205, 255, 205) << true << "Standard Curve";
    QTest::newRow("control") << 1 << QColor(205, 205, 255) << true << "Control";
    QTest::newRow("unknown") << 2 << QColor(255, 205, 205) << true << "Unknown";
    QTest::newRow("blank") << 3 << QColor(Qt::white) << false << "Blank";
    // A number outside the four types gets the looks and text of Blank, yet type() still returns
    // the 7 it was built with.
    QTest::newRow("other number") << 7 << QColor(Qt::white) << false << "Blank";
}

void TestCGroupData::construction()
{
    QFETCH(int, type);
    QFETCH(QColor, color);
    QFETCH(bool, hasIcon);
    QFETCH(QString, text);

    const CGroupData group(static_cast<CGroupData::GroupType>(type));
    QVERIFY(group.name().isEmpty());
    QVERIFY(group.description().isEmpty());
    QCOMPARE(group.createdBy(), QStringLiteral("USERNAME"));
    QCOMPARE(group.type(), type);
    QCOMPARE(group.icon().isNull(), !hasIcon);
    QCOMPARE(CGroupData::colorForType(type), color);
    QCOMPARE(CGroupData::colorForType(type).alpha(), 255);
    QCOMPARE(CGroupData::iconForType(type).isNull(), !hasIcon);
    QCOMPARE(CGroupData::typeText(type), text);
}

void TestCGroupData::equalityAndOrder()
{
    CGroupData a(CGroupData::Standard);
    a.setName("Std");
    CGroupData b = a;
    b.setCreatedBy("someone else");
    b.setCreatedOn(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    QVERIFY(a == b);

    b.setDescription("other");
    QVERIFY(a != b);
    // Resets b before each change, so that a single field differs in each check. Here it is only
    // the case of one letter.
    b = a;
    b.setName("std");
    QVERIFY(a != b);
    b = a;
    b.setType(CGroupData::Control);
    QVERIFY(a != b);

    QVERIFY(CGroupData() == CGroupData(CGroupData::Blank));

    CGroupData upperB, lowerA, lowerB;
    upperB.setName("B");
    lowerA.setName("a");
    lowerB.setName("b");
    // The order is case-sensitive by character code: "B" (66) comes before "a" (97), which comes
    // before "b" (98). An order blind to case would put "a" first.
    QVERIFY(upperB < lowerA);
    QVERIFY(lowerA < lowerB);
    QVERIFY(!(lowerB < upperB));
}

void TestCGroupData::setTypeReplacesIcon()
{
    CGroupData group(CGroupData::Standard);
    group.setType(CGroupData::Unknown);
    QCOMPARE(group.type(), int(CGroupData::Unknown));
    // Equal cache keys mean that both icons share the same content, which is stronger than looking
    // alike. It also shows that setType replaced the icon made by the constructor.
    QCOMPARE(group.icon().cacheKey(), CGroupData::iconForType(CGroupData::Unknown).cacheKey());
    QVERIFY(group.icon().cacheKey() != CGroupData::iconForType(CGroupData::Standard).cacheKey());
}

void TestCGroupData::streamRoundTrip()
{
    CGroupData written(CGroupData::Standard);
    written.setName("Std 1");
    written.setDescription("not streamed");
    written.setCreatedBy("writer");

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
    }
    // Name as a string, then the type as a 32-bit integer, in the 5.6 format.
    QByteArray expected;
    {
        QDataStream ref(&expected, QIODevice::WriteOnly);
        // The version is set by hand only on this reference stream. The stream above kept its
        // default, so equal bytes prove that the operator chooses the format itself.
        ref.setVersion(QDataStream::Qt_5_6);
        ref << QStringLiteral("Std 1") << qint32(0);
    }
    QCOMPARE(bytes, expected);

    // The target starts with another type and with its own description and creator, which shows
    // what reading overwrites and what it leaves.
    CGroupData read(CGroupData::Blank);
    read.setDescription("kept");
    read.setCreatedBy("reader");
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.name(), QStringLiteral("Std 1"));
    QCOMPARE(read.type(), int(CGroupData::Standard));
    QCOMPARE(read.icon().cacheKey(), CGroupData::iconForType(CGroupData::Standard).cacheKey());
    QCOMPARE(read.description(), QStringLiteral("kept"));
    QCOMPARE(read.createdBy(), QStringLiteral("reader"));
}

void TestCGroupData::streamKeepsCallerVersion()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << CGroupData(CGroupData::Control);
    // The operator writes in its own format and has to put the caller's version back, or the
    // caller's next values would be written in the wrong one.
    QCOMPARE(out.version(), int(QDataStream::Qt_6_0));

    QDataStream in(bytes);
    // Deliberately not the version used for writing: the record must be readable whatever version
    // either stream is set to.
    in.setVersion(QDataStream::Qt_6_4);
    CGroupData read;
    in >> read;
    QCOMPARE(in.version(), int(QDataStream::Qt_6_4));
    QCOMPARE(read.type(), int(CGroupData::Control));
}

void TestCGroupData::truncatedStreamChangesNothing()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CGroupData group(CGroupData::Unknown);
        group.setName("Samples");
        out << group;
    }
    bytes.chop(2); // cut into the type
    CGroupData read(CGroupData::Control);
    read.setName("before");
    QDataStream in(bytes);
    in >> read;
    // The name is still complete in the bytes, but only two of the four bytes of the type are
    // left. Reading must therefore check the status before it assigns either value; assigning the
    // name at once would leave "Samples" here.
    QVERIFY(in.status() != QDataStream::Ok);
    QCOMPARE(read.name(), QStringLiteral("before"));
    QCOMPARE(read.type(), int(CGroupData::Control));
}

void TestCGroupData::cloneThroughBase()
{
    CGroupData group(CGroupData::Control);
    group.setName("Ctrl");
    // The caller owns the copy. The group type is lost in it, so this clone cannot stand in for
    // copying a CGroupData.
    std::unique_ptr<CTestData> copy(static_cast<CTestData&>(group).clone());
    QCOMPARE(copy->name(), QStringLiteral("Ctrl"));
    QVERIFY(dynamic_cast<CGroupData*>(copy.get()) == nullptr); // a plain record with the base members
}

QTEST_MAIN(TestCGroupData)
#include "tst_cgroupdata.moc"
