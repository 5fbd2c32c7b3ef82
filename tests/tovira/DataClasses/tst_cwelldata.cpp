#include "CWellData.h"

#include <QDataStream>
#include <QTest>

class TestCWellData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void dilutionFactorFloor_data();
    void dilutionFactorFloor();
    void allAnalytesMeansThoseWithResponses();
    void outlierCount();
    void streamRoundTrip();
    void streamFormat();
    void streamKeepsCallerVersion();
    void truncatedStreamChangesNothing();
    void equality();
    void registeredMetaTypes();
};

void TestCWellData::defaults()
{
    const CWellData well;
    QVERIFY(well.sampleId().isEmpty());
    QVERIFY(!well.sampleId().isNull());
    for (int analyte : { 0, 1, 42 }) {
        QCOMPARE(well.expectedConcentration(analyte), 0.0);
        QCOMPARE(well.response(analyte), 0.0);
        QCOMPARE(well.dilutionFactor(analyte), 1.0);
        QCOMPARE(well.isOutlier(analyte), false);
        QVERIFY(well.outlierReason(analyte).isEmpty());
        QVERIFY(well.rawSignalValues(analyte).isEmpty());
    }
    QCOMPARE(well.group().type(), int(CGroupData::Blank));
    QCOMPARE(well.replicateGroup(), 0);
    QCOMPARE(well.runStatus(), 0);
    QVERIFY(well.isActive());
    QCOMPARE(well.auxValue2(), 0.0);
}

void TestCWellData::dilutionFactorFloor_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("0.5") << 0.5 << 1.0;
    QTest::newRow("0") << 0.0 << 1.0;
    QTest::newRow("negative") << -3.0 << 1.0;
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("2") << 2.0 << 2.0;
}

void TestCWellData::dilutionFactorFloor()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    CWellData well;
    well.setDilutionFactor(value, 3);
    QCOMPARE(well.dilutionFactor(3), stored);
}

void TestCWellData::allAnalytesMeansThoseWithResponses()
{
    CWellData empty;
    empty.setExpectedConcentration(10.0, -1);
    empty.setOutlier(true, -1);
    QVERIFY(empty.expectedConcentrations().isEmpty());
    QCOMPARE(empty.isOutlier(1), false);

    CWellData well;
    well.setResponse(5.0, 1);
    well.setResponse(6.0, 4);
    well.setExpectedConcentration(10.0, -1);
    well.setDilutionFactor(3.0, -1);
    well.setOutlierReason("why", -1);
    well.setRawSignalValue("Noise", 0.5, -1);
    QCOMPARE(well.expectedConcentrations(), (QMap<int, double> { { 1, 10.0 }, { 4, 10.0 } }));
    QCOMPARE(well.expectedConcentration(2), 0.0);
    QCOMPARE(well.dilutionFactors(), (QMap<int, double> { { 1, 3.0 }, { 4, 3.0 } }));
    QCOMPARE(well.outlierReason(4), QStringLiteral("why"));
    QCOMPARE(well.rawSignalValues(1), (QMap<QString, double> { { "Noise", 0.5 } }));
    well.setResponse(7.0, -1);
    QCOMPARE(well.response(1), 7.0);
    QCOMPARE(well.response(4), 7.0);
    QCOMPARE(well.response(2), 0.0);
}

void TestCWellData::outlierCount()
{
    CWellData well;
    well.setOutlier(true, 1);
    well.setOutlier(true, 2);
    well.setOutlier(false, 3);
    well.setRawSignalValue("Response", 1.0, 1);
    well.setRawSignalValue("Response", 1.0, 3);
    QCOMPARE(well.outlierCount(), 1);
    well.setRawSignalValues({ { "Noise", 2.0 } }, 2);
    QCOMPARE(well.outlierCount(), 2);
}

static CWellData sampleWell()
{
    CWellData well(false, 1.0, 2.0, 3.0);
    well.setResponse(100.0, 1);
    well.setResponse(200.0, 2);
    well.setExpectedConcentration(12.5, 1);
    well.setExpectedConcentration(25.0, 2);
    well.setDilutionFactor(4.0, 2);
    well.setSampleId("S-17");
    well.setReplicateGroup(9);
    well.setRunStatus(1);
    well.setOutlier(true, 1);
    well.setOutlierReason("bubble", 1);
    well.setRawSignalValue("Noise", 0.1, 1);
    CGroupData group(CGroupData::Control);
    group.setName("Ctrl A");
    group.setDescription("not streamed");
    well.setGroup(group);
    return well;
}

void TestCWellData::streamRoundTrip()
{
    const CWellData written = sampleWell();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
    }
    CWellData read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(read.expectedConcentrations(), written.expectedConcentrations());
    QCOMPARE(read.dilutionFactors(), written.dilutionFactors());
    QCOMPARE(read.sampleId(), QStringLiteral("S-17"));
    QCOMPARE(read.replicateGroup(), 9);
    QCOMPARE(read.group().name(), QStringLiteral("Ctrl A"));
    QCOMPARE(read.group().type(), int(CGroupData::Control));
    QVERIFY(read.group().description().isEmpty());
    // Not part of the stream: they keep the reading record's defaults.
    QCOMPARE(read.response(1), 0.0);
    QVERIFY(read.rawSignalValues(1).isEmpty());
    QCOMPARE(read.isOutlier(1), false);
    QVERIFY(read.outlierReason(1).isEmpty());
    QCOMPARE(read.runStatus(), 0);
    QVERIFY(read.isActive());
}

void TestCWellData::streamFormat()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sampleWell();
    }
    QByteArray expected;
    {
        QDataStream ref(&expected, QIODevice::WriteOnly);
        ref.setVersion(17);
        ref << quint32(2) << qint32(1) << 12.5 << qint32(2) << 25.0; // expected concentrations
        ref << quint32(1) << qint32(2) << 4.0; // dilution factors
        ref << QStringLiteral("S-17") << qint32(9) << QStringLiteral("Ctrl A") << qint32(1);
    }
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void TestCWellData::streamKeepsCallerVersion()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << sampleWell() << QStringLiteral("after");
    QCOMPARE(out.version(), int(QDataStream::Qt_6_4));

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    CWellData well;
    QString after;
    in >> well >> after;
    QCOMPARE(in.version(), int(QDataStream::Qt_6_4));
    QCOMPARE(after, QStringLiteral("after"));
}

void TestCWellData::truncatedStreamChangesNothing()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sampleWell();
    }
    for (int keep : { 0, 3, 20, int(bytes.size()) - 1 }) {
        CWellData read;
        read.setSampleId("unchanged");
        read.setExpectedConcentration(1.0, 5);
        QDataStream in(bytes.left(keep));
        in >> read;
        QVERIFY(in.status() != QDataStream::Ok);
        QCOMPARE(read.sampleId(), QStringLiteral("unchanged"));
        QCOMPARE(read.expectedConcentrations(), (QMap<int, double> { { 5, 1.0 } }));
    }
}

void TestCWellData::equality()
{
    const CWellData a = sampleWell();
    CWellData b = sampleWell();
    QVERIFY(a == b);

    CGroupData group = b.group();
    group.setCreatedBy("other");
    group.setCreatedOn(QDateTime(QDate(1999, 1, 1), QTime(1, 0)));
    b.setGroup(group);
    QVERIFY(a == b);

    group.setDescription("changed");
    b.setGroup(group);
    QVERIFY(a != b);

    b = sampleWell();
    b.setRawSignalValue("Noise", 0.2, 1);
    QVERIFY(a != b);

    CWellData nanWell, otherNanWell;
    nanWell.setResponse(qQNaN(), 1);
    otherNanWell.setResponse(qQNaN(), 1);
    QVERIFY(nanWell != otherNanWell);

    QVERIFY(CWellData(true, 1.0, 2.0, 3.0) == CWellData(true, 1.0, 2.0 + 1e-15, 3.0));
    QVERIFY(CWellData(true, 1.0, 2.0, 3.0) != CWellData(true, 1.0, 2.1, 3.0));
    QVERIFY(CWellData(true, 0, 0, 0) != CWellData(false, 0, 0, 0));
}

void TestCWellData::registeredMetaTypes()
{
    for (const char* name : { "CWellData", "CWellLocation", "CGroupData", "CCurveFitMap" })
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
    QCOMPARE(QMetaType::fromName("CWellData"), QMetaType::fromType<CWellData>());

    // Item data and clipboard payloads carry wells as variants through a data stream.
    const QVariant written = QVariant::fromValue(sampleWell());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << written;
        QCOMPARE(out.status(), QDataStream::Ok);
        QCOMPARE(out.version(), int(QDataStream::Qt_6_4));
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.metaType(), QMetaType::fromType<CWellData>());
    const CWellData well = read.value<CWellData>();
    QCOMPARE(well.sampleId(), QStringLiteral("S-17"));
    QCOMPARE(well.group().name(), QStringLiteral("Ctrl A"));
}

QTEST_MAIN(TestCWellData)
#include "tst_cwelldata.moc"
