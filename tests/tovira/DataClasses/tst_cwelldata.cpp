/*
 * Checks a per-well record by driving it through its setters and reading it back through its
 * getters, operators and data stream. Long setter sequences go through apply(), which makes the
 * same change on the record and on plain maps, and mismatch() compares the two after each step.
 * The hand-written cases cover defaults, the dilution floor, addressing by -1, the byte format,
 * failed reads, equality, variants and copies. Several of them start from sampleWell(), whose
 * values streamFormat() spells out again, so the two must change together.
 */
#include "CWellData.h"

#include <QDataStream>
#include <QTest>

#include <functional>

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot named before the suffix and is not a test itself.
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
    void matchesMapsOfEachField_data();
    void matchesMapsOfEachField();
    void orderOfFillingDoesNotMatter_data();
    void orderOfFillingDoesNotMatter();
    void anEntryDiffersFromItsDefault_data();
    void anEntryDiffersFromItsDefault();
    void rawSignalValuesReplaced();
    void readingDropsEntriesTheStreamLacks();
    void copiesAreIndependent();
};

namespace {

// The record as six maps, one per field, written from the rules of the record alone: the
// reference every step of a sequence is checked against.
struct MapWell
{
    QMap<int, double> expected;
    QMap<int, double> responses;
    // Holds factors after the floor of 1.0, as the record's getter returns them, not as they were
    // passed in.
    QMap<int, double> dilutions;
    // An analyte can have a key here with an empty inner map. That key still matters, because
    // mismatch() counts outliers over the keys of this map.
    QMap<int, QMap<QString, double>> raw;
    QMap<int, bool> outliers;
    QMap<int, QString> reasons;

    // A negative id stands for the analytes that have a response at this moment. With no responses
    // the list is empty and the call changes nothing; it is not remembered for analytes that get a
    // response later.
    QList<int> addressed(int analyte) const
    {
        return analyte >= 0 ? QList<int> { analyte } : responses.keys();
    }
};

// One call of a per-analyte setter, made on both the record and the maps.
struct Step
{
    // The kind decides which fields are read: Reason takes name, RawValue takes name and value,
    // RawValues takes values, and the others take value alone. For Outlier any non-zero value
    // means true.
    enum Kind { Expected, Response, Dilution, Outlier, Reason, RawValue, RawValues } kind;
    int analyte;
    double value = 0.0;
    QString name = QString();
    QMap<QString, double> values = {};
};

// Makes one change twice, first on the maps and then on the record. The maps work out the
// addressed analytes themselves, while the record gets the id as given, -1 included, so its own
// handling of -1 is under test too.
void apply(const Step& step, CWellData* well, MapWell* maps)
{
    // The ids are collected once, before the loop, so inserting responses in the body cannot alter
    // the set being walked.
    for (int id : maps->addressed(step.analyte)) {
        switch (step.kind) {
        case Step::Expected:
            maps->expected.insert(id, step.value);
            break;
        case Step::Response:
            maps->responses.insert(id, step.value);
            break;
        case Step::Dilution:
            // The floor applies on the way in: 0.1 * 5 = 0.5 is kept as 1.0, while 0.1 * 20 = 2.0
            // stays 2.0.
            maps->dilutions.insert(id, qMax(1.0, step.value));
            break;
        case Step::Outlier:
            maps->outliers.insert(id, step.value != 0.0);
            break;
        case Step::Reason:
            maps->reasons.insert(id, step.name);
            break;
        case Step::RawValue:
            // Adds or overwrites one name and leaves the analyte's other names alone; operator[]
            // creates the inner map on first use.
            maps->raw[id].insert(step.name, step.value);
            break;
        case Step::RawValues:
            // Replaces the whole inner map, so earlier names are lost. An empty replacement still
            // leaves the key in place.
            maps->raw.insert(id, step.values);
            break;
        }
    }
    switch (step.kind) {
    case Step::Expected:
        well->setExpectedConcentration(step.value, step.analyte);
        break;
    case Step::Response:
        well->setResponse(step.value, step.analyte);
        break;
    case Step::Dilution:
        well->setDilutionFactor(step.value, step.analyte);
        break;
    case Step::Outlier:
        well->setOutlier(step.value != 0.0, step.analyte);
        break;
    case Step::Reason:
        well->setOutlierReason(step.name, step.analyte);
        break;
    case Step::RawValue:
        well->setRawSignalValue(step.name, step.value, step.analyte);
        break;
    case Step::RawValues:
        well->setRawSignalValues(step.values, step.analyte);
        break;
    }
}

// Every getter of the record against the maps, for the analytes given and a few never set.
QString mismatch(const CWellData& well, const MapWell& maps)
{
    // Whole maps are compared, so an entry holding the default value differs from a missing one.
    // Values are compared exactly, which means a NaN in a step would always be reported as a
    // mismatch.
    if (well.expectedConcentrations() != maps.expected)
        return QStringLiteral("expected concentrations");
    if (well.dilutionFactors() != maps.dilutions)
        return QStringLiteral("dilution factors");
    // An outlier flag counts only if the analyte also has a raw-signal entry, hence the walk over
    // raw and not over outliers.
    int outliers = 0;
    for (auto it = maps.raw.cbegin(); it != maps.raw.cend(); ++it)
        outliers += maps.outliers.value(it.key(), false) ? 1 : 0;
    if (well.outlierCount() != outliers)
        return QStringLiteral("outlier count %1, not %2").arg(well.outlierCount()).arg(outliers);
    // The steps use ids 0 to 23 and 30, so the rest of this range probes unset analytes. Negative
    // ids are included because -1 addresses several analytes in the setters, yet a getter must
    // treat it as an analyte with no entries.
    for (int id = -3; id <= 40; ++id) {
        // QString's == holds between a null and an empty string, so the reason's null state needs
        // a comparison of its own.
        if (well.expectedConcentration(id) != maps.expected.value(id, 0.0)
            || well.response(id) != maps.responses.value(id, 0.0)
            || well.dilutionFactor(id) != maps.dilutions.value(id, 1.0)
            || well.isOutlier(id) != maps.outliers.value(id, false)
            || well.outlierReason(id) != maps.reasons.value(id)
            || well.outlierReason(id).isNull() != maps.reasons.value(id).isNull()
            || well.rawSignalValues(id) != maps.raw.value(id))
            return QStringLiteral("analyte %1").arg(id);
    }
    return QString();
}

// Gives the ids 0 to 23 in the order named; any other name, such as "ascending", leaves them
// ascending. The interleaved order sorts by id % 5 and keeps ties in place: 0, 5, 10, 15, 20, 1, 6
// and so on, so new ids keep landing between ones already set.
QList<int> analyteOrder(const QString& order)
{
    QList<int> ids;
    for (int id = 0; id < 24; ++id)
        ids.append(id);
    if (order == QLatin1String("descending"))
        std::reverse(ids.begin(), ids.end());
    else if (order == QLatin1String("interleaved"))
        std::stable_sort(ids.begin(), ids.end(), [](int a, int b) { return a % 5 < b % 5; });
    return ids;
}

} // namespace

// Lets a list of steps be a test data column. The macro specialises a template in the global
// namespace, so it must stay outside the unnamed one.
Q_DECLARE_METATYPE(QList<Step>)

void TestCWellData::defaults()
{
    const CWellData well;
    QVERIFY(well.sampleId().isEmpty());
    // Empty alone would also accept a null string; the default id has to be empty but not null.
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

// Everything below 1, zero and negatives included, is stored as 1.0; 1 and above pass through
// unchanged.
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
    // No analyte has a response yet, so -1 addresses nothing and neither call may leave an entry
    // behind.
    CWellData empty;
    empty.setExpectedConcentration(10.0, -1);
    empty.setOutlier(true, -1);
    QVERIFY(empty.expectedConcentrations().isEmpty());
    QCOMPARE(empty.isOutlier(1), false);

    // With responses for 1 and 4, each -1 call writes to exactly those two. Analyte 2 lies between
    // them and must stay unset.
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
    // Setting a response through -1 overwrites the existing ones and creates none: 1 and 4 become
    // 7.0, and 2 still reads 0.0.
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
    // Analyte 1 is flagged and has raw values. Analyte 2 is flagged without raw values, and 3 has
    // raw values but a false flag, so the count is 1.
    QCOMPARE(well.outlierCount(), 1);
    // Raw values for analyte 2 make its existing flag count, so the order of flagging and filling
    // does not matter.
    well.setRawSignalValues({ { "Noise", 2.0 } }, 2);
    QCOMPARE(well.outlierCount(), 2);
}

// Fills fields that are streamed and fields that are not. The latter get values unlike the
// defaults, such as run status 1, so the round trip can tell that they were left out.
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
    // The reader must consume exactly what the writer produced; bytes left over would be taken for
    // the next value in a longer stream.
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
        // The record's layout is compared with one written at this fixed version, although the
        // stream above keeps its default version. The record's bytes must therefore not depend on
        // the version the caller's stream has.
        ref.setVersion(17);
        // Each map is a 32-bit count followed by key and value pairs in ascending key order.
        ref << quint32(2) << qint32(1) << 12.5 << qint32(2) << 25.0; // expected concentrations
        ref << quint32(1) << qint32(2) << 4.0; // dilution factors
        // The closing 1 is the group's type. The sample's run status is also 1 but is not
        // streamed, as the round trip shows.
        ref << QStringLiteral("S-17") << qint32(9) << QStringLiteral("Ctrl A") << qint32(1);
    }
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void TestCWellData::streamKeepsCallerVersion()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The operators may switch the stream's version for their own fields but must put the caller's
    // back, or whatever follows the record would be coded differently.
    out.setVersion(QDataStream::Qt_6_4);
    // The trailing string shows that the record ends where the reader expects; one byte too many
    // or too few would garble it.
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
    // The cuts fall at different depths. 0 leaves nothing and 3 ends inside the first count. 20
    // covers the count (4), the first pair (4 + 8) and the second key (4), and so stops before
    // 25.0. The last cut loses one byte of the final number, when all other fields have already
    // been read.
    for (int keep : { 0, 3, 20, int(bytes.size()) - 1 }) {
        CWellData read;
        // These markers reveal a partial read: the operator may change the record only after the
        // entire input has been read successfully.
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

    // Who created the group and when play no part in equality.
    CGroupData group = b.group();
    group.setCreatedBy("other");
    group.setCreatedOn(QDateTime(QDate(1999, 1, 1), QTime(1, 0)));
    b.setGroup(group);
    QVERIFY(a == b);

    // The description does count, even though it is not streamed.
    group.setDescription("changed");
    b.setGroup(group);
    QVERIFY(a != b);

    // Starts again from the sample so that the raw value is the only difference.
    b = sampleWell();
    b.setRawSignalValue("Noise", 0.2, 1);
    QVERIFY(a != b);

    // Responses compare as floating-point numbers do, and NaN equals nothing, so two wells filled
    // alike are still unequal.
    CWellData nanWell, otherNanWell;
    nanWell.setResponse(qQNaN(), 1);
    otherNanWell.setResponse(qQNaN(), 1);
    QVERIFY(nanWell != otherNanWell);

    // The constructor's numbers compare with a tolerance. 2.0 + 1e-15 is a different double from
    // 2.0, since doubles there lie about 4.4e-16 apart, yet the wells are equal; a gap of 0.1 is
    // not forgiven.
    QVERIFY(CWellData(true, 1.0, 2.0, 3.0) == CWellData(true, 1.0, 2.0 + 1e-15, 3.0));
    QVERIFY(CWellData(true, 1.0, 2.0, 3.0) != CWellData(true, 1.0, 2.1, 3.0));
    QVERIFY(CWellData(true, 0, 0, 0) != CWellData(false, 0, 0, 0));
}

void TestCWellData::registeredMetaTypes()
{
    // Looking a type up by name works only once it has been registered, and a variant holding a
    // custom type is streamed with its type name, so reading one back relies on this.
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

// Each id gets a response and a raw value, and the modulo tests give ids different mixes of the
// other fields. Id 9, for example, gets a second raw name, an outlier flag and a reason, but no
// expected concentration or dilution.
void TestCWellData::matchesMapsOfEachField_data()
{
    QTest::addColumn<QList<Step>>("steps");
    for (const char* order : { "ascending", "descending", "interleaved" }) {
        QList<Step> steps;
        for (int id : analyteOrder(QLatin1String(order))) {
            steps.append({ Step::Response, id, 100.0 + id });
            steps.append({ Step::RawValue, id, 1.5 * id, QStringLiteral("MFI") });
            // "Count" sorts before "MFI" but is added after it, so it has to be placed ahead of an
            // existing name.
            if (id % 3 == 0)
                steps.append({ Step::RawValue, id, -id, QStringLiteral("Count") });
            if (id % 4 == 1)
                steps.append({ Step::Outlier, id, 1.0 });
            if (id % 7 == 2)
                steps.append({ Step::Reason, id, 0.0, QStringLiteral("bubble %1").arg(id) });
            if (id % 2 == 0)
                steps.append({ Step::Expected, id, 0.25 * id });
            // Reaches both sides of the floor: ids 0 and 5 give 0.0 and 0.5, stored as 1.0; 15 and
            // 20 give 1.5 and 2.0.
            if (id % 5 == 0)
                steps.append({ Step::Dilution, id, 0.1 * id });
        }
        QTest::newRow(order) << steps;
    }

    // Three rounds over the same ids, so after the first one most calls change existing entries
    // instead of adding them.
    QList<Step> overwrites;
    for (int round = 0; round < 3; ++round) {
        for (int id : analyteOrder(QStringLiteral("interleaved"))) {
            overwrites.append({ Step::Response, id, round * 10.0 + id });
            // The flag flips each round; id 3 goes true, false, true.
            overwrites.append({ Step::Outlier, id, double((id + round) % 2) });
            // Round 1 adds a second name, and round 2 overwrites "a" with 2 while "b" keeps 1.
            overwrites.append({ Step::RawValue, id, double(round),
                round == 1 ? QStringLiteral("b") : QStringLiteral("a") });
            // The last round replaces a set reason by a null one, which must read back as null and
            // not merely empty.
            overwrites.append(
                { Step::Reason, id, 0.0, round == 2 ? QString() : QStringLiteral("r%1").arg(round) });
        }
    }
    QTest::newRow("overwritten") << overwrites;

    // The first step finds no responses and does nothing. Later -1 steps reach 2 and 9; analyte 30
    // arrives after them and gets only the final two such effects that follow it, namely the
    // response 8.0. Analyte 5 ends with a raw value but no response.
    QTest::newRow("every analyte with a response")
        << QList<Step> { { Step::Expected, -1, 5.0 }, { Step::Response, 9, 1.0 }, { Step::Response, 2, 2.0 },
               { Step::Expected, -1, 7.0 }, { Step::Dilution, -1, 3.0 }, { Step::Outlier, -1, 1.0 },
               { Step::Reason, -1, 0.0, QStringLiteral("all") },
               { Step::RawValue, -1, 4.0, QStringLiteral("SNR") }, { Step::Response, 30, 3.0 },
               { Step::Response, -1, 8.0 }, { Step::RawValue, 5, 1.0, QStringLiteral("SNR") } };

    // Names out of order within an analyte, texts that sort by their UTF-16 units, and a
    // replacement by an empty map that still counts as raw-signal values.
    QTest::newRow("raw names") << QList<Step> { { Step::RawValue, 3, 1.0, QStringLiteral("Noise") },
        { Step::RawValue, 3, 2.0, QStringLiteral("Defects") },
        { Step::RawValue, 3, 3.0, QStringLiteral("SNR") },
        { Step::RawValue, 1, 4.0, QStringLiteral("noise") },
        { Step::RawValue, 3, 5.0, QStringLiteral("Defect Bins") },
        { Step::RawValue, 2, 6.0, QStringLiteral("\u00e9t\u00e9") },
        { Step::RawValue, 2, 7.0, QStringLiteral("Zeta") },
        { Step::RawValue, 3, 8.0, QStringLiteral("Noise") }, { Step::Outlier, 2, 1.0 },
        { Step::Outlier, 4, 1.0 }, { Step::RawValues, 4, 0.0, QString(), {} },
        { Step::RawValues, 3, 0.0, QString(),
            { { QStringLiteral("Response"), 9.0 }, { QStringLiteral("A"), 1.0 } } },
        { Step::RawValue, 0, 1.0, QStringLiteral("") }, { Step::RawValues, 1, 0.0, QString(), {} } };
}

void TestCWellData::matchesMapsOfEachField()
{
    QFETCH(QList<Step>, steps);
    CWellData well;
    MapWell maps;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        apply(steps.at(i), &well, &maps);
        // Checking after each step makes the failure name the first call that went wrong, which an
        // end-state check could not do.
        const QString wrong = mismatch(well, maps);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after step %1: %2").arg(i).arg(wrong)));
    }
}

// Ascending has no row because it is the order the others are compared with.
void TestCWellData::orderOfFillingDoesNotMatter_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("descending") << QStringLiteral("descending");
    QTest::newRow("interleaved") << QStringLiteral("interleaved");
}

void TestCWellData::orderOfFillingDoesNotMatter()
{
    QFETCH(QString, order);
    // Each field of each analyte set once, so any order gives the same record.
    const auto fill = [](const QList<int>& ids) {
        CWellData well;
        for (int id : ids) {
            well.setResponse(id * 2.0, id);
            well.setExpectedConcentration(id / 3.0, id);
            well.setRawSignalValue(QStringLiteral("Noise"), id, id);
            well.setRawSignalValue(QStringLiteral("MFI"), -id, id);
            if (id % 3 == 0)
                well.setOutlier(true, id);
        }
        return well;
    };
    const CWellData inOrder = fill(analyteOrder(QStringLiteral("ascending")));
    CWellData other = fill(analyteOrder(order));
    QVERIFY(inOrder == other);
    // Id 23 held -23 under this name, so one value now differs. The well is refilled before each
    // further change, so every inequality rests on a single difference.
    other.setRawSignalValue(QStringLiteral("MFI"), 1.0, 23);
    QVERIFY(inOrder != other);
    other = fill(analyteOrder(order));
    other.setDilutionFactor(2.0, 0);
    QVERIFY(inOrder != other);
    other = fill(analyteOrder(order));
    // fill() flags only multiples of 3, so analyte 1 had no flag until now.
    other.setOutlier(true, 1);
    QVERIFY(inOrder != other);
    other = fill(analyteOrder(order));
    other.setOutlierReason(QStringLiteral("why"), 0);
    QVERIFY(inOrder != other);
}

// Each row writes to analyte 2 what its getter already returns. The dilution row passes 0.5, which
// the floor turns into the default 1.0.
void TestCWellData::anEntryDiffersFromItsDefault_data()
{
    QTest::addColumn<std::function<void(CWellData&)>>("setDefault");
    using Set = std::function<void(CWellData&)>;
    QTest::newRow("expected 0") << Set([](CWellData& w) { w.setExpectedConcentration(0.0, 2); });
    QTest::newRow("response 0") << Set([](CWellData& w) { w.setResponse(0.0, 2); });
    QTest::newRow("dilution 1") << Set([](CWellData& w) { w.setDilutionFactor(0.5, 2); });
    QTest::newRow("no outlier") << Set([](CWellData& w) { w.setOutlier(false, 2); });
    QTest::newRow("null reason") << Set([](CWellData& w) { w.setOutlierReason(QString(), 2); });
    QTest::newRow("no raw values") << Set([](CWellData& w) { w.setRawSignalValues({}, 2); });
}

void TestCWellData::anEntryDiffersFromItsDefault()
{
    // The maps hold an entry with the default value apart from no entry at all.
    QFETCH(std::function<void(CWellData&)>, setDefault);
    CWellData well;
    well.setResponse(1.0, 1);
    const CWellData before = well;
    setDefault(well);
    // The getters below return the same as for an unset analyte, so equality has to look at
    // whether an entry exists and not just at its value.
    QVERIFY(well != before);
    QCOMPARE(well.expectedConcentration(2), 0.0);
    QCOMPARE(well.response(2), 0.0);
    QCOMPARE(well.dilutionFactor(2), 1.0);
    QVERIFY(!well.isOutlier(2));
    QVERIFY(well.outlierReason(2).isEmpty());
    QVERIFY(well.rawSignalValues(2).isEmpty());
}

void TestCWellData::rawSignalValuesReplaced()
{
    CWellData well;
    for (int id = 1; id <= 3; ++id) {
        well.setRawSignalValue(QStringLiteral("Response"), 10.0 * id, id);
        well.setRawSignalValue(QStringLiteral("Noise"), id, id);
    }
    // Analyte 2 loses both earlier names, while its neighbours 1 and 3 must keep theirs.
    well.setRawSignalValues({ { QStringLiteral("SNR"), 7.0 } }, 2);
    QCOMPARE(well.rawSignalValues(1), (QMap<QString, double> { { "Noise", 1.0 }, { "Response", 10.0 } }));
    QCOMPARE(well.rawSignalValues(2), (QMap<QString, double> { { "SNR", 7.0 } }));
    QCOMPARE(well.rawSignalValues(3), (QMap<QString, double> { { "Noise", 3.0 }, { "Response", 30.0 } }));
    well.setOutlier(true, 2);
    QCOMPARE(well.outlierCount(), 1);
    well.setRawSignalValues({}, 2);
    QVERIFY(well.rawSignalValues(2).isEmpty());
    QCOMPARE(well.outlierCount(), 1); // an empty map is still an entry
}

void TestCWellData::readingDropsEntriesTheStreamLacks()
{
    CWellData source;
    source.setExpectedConcentration(3.0, 1);
    source.setDilutionFactor(4.0, 7);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << source;
    }
    CWellData read;
    // Analyte 5 is absent from the stream and must lose both streamed fields. Analyte 7 appears
    // there only with a dilution, so its expected concentration of 8.0 must go while the factor
    // 4.0 arrives.
    read.setExpectedConcentration(9.0, 5);
    read.setDilutionFactor(2.0, 5);
    read.setResponse(6.0, 5);
    read.setExpectedConcentration(8.0, 7);
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.expectedConcentrations(), (QMap<int, double> { { 1, 3.0 } }));
    QCOMPARE(read.dilutionFactors(), (QMap<int, double> { { 7, 4.0 } }));
    QCOMPARE(read.expectedConcentration(5), 0.0);
    QCOMPARE(read.dilutionFactor(5), 1.0);
    // Responses are not streamed, so a successful read leaves them as they were.
    QCOMPARE(read.response(5), 6.0);

    // The same content set directly is the same record.
    CWellData direct;
    // Since an entry with a default value makes records unequal, this also shows that reading
    // removes the dropped entries and does not just reset them to 0.0 or 1.0.
    direct.setResponse(6.0, 5);
    direct.setExpectedConcentration(3.0, 1);
    direct.setDilutionFactor(4.0, 7);
    QVERIFY(read == direct);
}

void TestCWellData::copiesAreIndependent()
{
    CWellData original = sampleWell();
    // The original changes in several fields after the copy is taken; none of it may show in the
    // copy, whether or not the two share data until a write.
    const CWellData copy = original;
    original.setResponse(1.0, 1);
    original.setRawSignalValue(QStringLiteral("Noise"), 9.0, 1);
    original.setOutlierReason(QStringLiteral("changed"), 1);
    original.setExpectedConcentration(2.0, 2);
    QCOMPARE(copy.response(1), 100.0);
    QCOMPARE(copy.rawSignalValues(1), (QMap<QString, double> { { "Noise", 0.1 } }));
    QCOMPARE(copy.outlierReason(1), QStringLiteral("bubble"));
    QCOMPARE(copy.expectedConcentration(2), 25.0);
    QVERIFY(copy == sampleWell());
    QVERIFY(original != copy);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestCWellData)
#include "tst_cwelldata.moc"
