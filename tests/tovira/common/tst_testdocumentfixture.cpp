// The shared test document holds what its description promises, and its standards fit back to the
// curve the responses were made from.

#include "CurveFittingApi.h"
#include "PermissionPolicy.h"
#include "TestDocumentFixture.h"

#include <QAuditTrail.h>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

// Builds the shared document afresh in each test and compares it with figures worked out by hand,
// so a changed layout or setter shows up here before it confuses the tests that rely on it. One
// part checks names, sizes, groups and the experiment, and a table of wells checks positions,
// replicate numbers, concentrations and run status. Another fits the standard curve and reads
// controls back through it. The last changes a permission policy after the document has been built
// with it. The document lives only as long as the local shared pointer, so plate and group
// pointers must not outlast it.
class TestDocumentFixtureTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the value types are registered before any
    // document is built.
    void initTestCase() { startUp(); }
    void contents();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row it added.
    void wells_data();
    void wells();
    void standardsFitBack_data();
    void standardsFitBack();
    void permissions();
};

void TestDocumentFixtureTest::contents()
{
    const auto test = build();
    QCOMPARE(test->analytes()->names(), QStringList({ il6Name(), tnfName() }));
    QCOMPARE(test->analytes()->byId(il6)->units(), QStringLiteral("pg/mL"));
    QCOMPARE(test->analytes()->byId(tnf)->beadId(), 27);
    QCOMPARE(test->plates()->byId(plate96)->plateSize(), int(CPlateData::Plate96));
    QCOMPARE(test->plates()->byId(plate384)->plateSize(), int(CPlateData::Plate384));
    QCOMPARE(test->plates()->byId(plate96)->name(), plate96Name());
    QCOMPARE(test->plates()->byId(plate384)->name(), plate384Name());
    QStringList groups96;
    for (const CGroupData& group : test->plates()->byId(plate96)->groups())
        groups96.append(group.name());
    // The order matters too: the groups come back in the order in which build() grouped them.
    QCOMPARE(groups96, QStringList({ standard96(), control96(), unknown96() }));
    const CPlateData* large = test->plates()->byId(plate384);
    // Quadrants interleave by row and column parity. With zero-based indexes "Control 2" has rows
    // 0 and 2 and columns 11 and 13, even and odd, which is quadrant 2; "Unknown 2" has odd rows
    // and even columns, quadrant 3.
    QVERIFY(large->isGroupInQuadrant(CWellLocation::Quadrant2, large->group(control384())));
    QVERIFY(large->isGroupInQuadrant(CWellLocation::Quadrant3, large->group(unknown384())));
    // Rows A to H with the neighbouring columns 9 and 10 cover all four parity combinations, so
    // the group as a whole belongs to no single quadrant.
    for (int q = CWellLocation::Quadrant1; q <= CWellLocation::Quadrant4; ++q)
        QVERIFY(!large->isGroupInQuadrant(CWellLocation::LocationType(q), large->group(standard384())));
    // build() adds only the control and the unknown itself; the leading "Standard 1" entry comes
    // from appending the curve.
    QCOMPARE(test->experiments()->byId(experiment)->curveCount(), 1);
    QCOMPARE(test->experiments()->byId(experiment)->curves().at(0).sampleGroups(),
        QStringList({ standard96(), control96(), unknown96() }));
    // Built through the setters: nothing to undo, nothing audited.
    QCOMPARE(test->undoStack()->count(), 0);
    QCOMPARE(test->auditTrail()->entries().size(), 0);
}

void TestDocumentFixtureTest::wells_data()
{
    // The type column holds the CGroupData values as plain numbers: 0 standard, 1 control, 2
    // unknown, 3 blank, the last being also the type of a well in no group.
    QTest::addColumn<int>("plate");
    QTest::addColumn<QString>("well");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("replicate");
    QTest::addColumn<double>("expectedIl6");
    QTest::addColumn<double>("expectedTnf");
    QTest::addColumn<double>("dilution");
    QTest::addColumn<int>("runStatus");

    // Series by hand: 3000 / 3^k, 1000 / 3^k, and so on.
    QTest::newRow("top standard") << plate96 << "A2" << standard96() << 0 << 1 << 3000.0 << 1000.0 << 1.0
                                  << 1;
    // Row C is two steps down the series, so the levels are 3000 / 3^2 = 333.3 and 1000 / 3^2 =
    // 111.1. The factor 3 is a series factor here, so the well's dilution stays 1.
    QTest::newRow("third standard") << plate96 << "C1" << standard96() << 0 << 3 << 3000.0 / 9 << 1000.0 / 9
                                    << 1.0 << 1;
    QTest::newRow("blank standard") << plate96 << "H2" << standard96() << 0 << 8 << 0.0 << 0.0 << 1.0 << 1;
    // Replicate numbers run on through the plate: the standard takes 1 to 8, the control 9 and 10,
    // and the unknown 11 to 14.
    QTest::newRow("low control") << plate96 << "B4" << control96() << 1 << 10 << 100.0 << 37.5 << 1.0 << 1;
    QTest::newRow("unknown") << plate96 << "C5" << unknown96() << 2 << 13 << 0.0 << 0.0 << 2.0 << 1;
    QTest::newRow("empty scan") << plate96 << "D6" << unknown96() << 2 << 14 << 0.0 << 0.0 << 2.0 << 2;
    QTest::newRow("free 96") << plate96 << "E7" << QString() << 3 << 0 << 0.0 << 0.0 << 1.0 << 0;
    QTest::newRow("384 standard") << plate384 << "B10" << standard384() << 0 << 2 << 500.0 << 250.0 << 1.0
                                  << 1;
    QTest::newRow("384 blank") << plate384 << "H9" << standard384() << 0 << 8 << 0.0 << 0.0 << 1.0 << 1;
    // One step down by factor 5 gives 200 / 5 = 40 and 100 / 5 = 20. The run status is 0 because
    // build() sets none for this group.
    QTest::newRow("384 control") << plate384 << "C14" << control384() << 1 << 10 << 40.0 << 20.0 << 1.0 << 0;
    QTest::newRow("384 unknown") << plate384 << "N19" << unknown384() << 2 << 13 << 0.0 << 0.0 << 10.0 << 2;
    QTest::newRow("384 free corner") << plate384 << "A1" << QString() << 3 << 0 << 0.0 << 0.0 << 1.0 << 0;
}

void TestDocumentFixtureTest::wells()
{
    QFETCH(int, plate);
    QFETCH(QString, well);
    QFETCH(QString, group);
    QFETCH(int, type);
    QFETCH(int, replicate);
    QFETCH(double, expectedIl6);
    QFETCH(double, expectedTnf);
    QFETCH(double, dilution);
    QFETCH(int, runStatus);

    const auto test = build();
    const CWellData data = test->plates()->byId(plate)->well(CWellLocation(well));
    QCOMPARE(data.group().name(), group);
    QCOMPARE(data.group().type(), type);
    QCOMPARE(data.replicateGroup(), replicate);
    QCOMPARE(data.expectedConcentration(il6), expectedIl6);
    QCOMPARE(data.expectedConcentration(tnf), expectedTnf);
    QCOMPARE(data.dilutionFactor(il6), dilution);
    QCOMPARE(data.runStatus(), runStatus);
    // Unknowns are left out because their expected concentration is 0 while their response comes
    // from unknownLevels(); free wells were given no response.
    if (type != CGroupData::Blank && type != CGroupData::Unknown)
        QCOMPARE(data.response(il6), fourPL(il6, expectedIl6));
}

void TestDocumentFixtureTest::standardsFitBack_data()
{
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("concentration");
    QTest::newRow("IL-6 high control") << il6 << "A3" << 400.0;
    QTest::newRow("IL-6 low control") << il6 << "B4" << 100.0;
    QTest::newRow("TNF-a high control") << tnf << "A4" << 150.0;
}

// The 4PL fit of "Standard 1" reads a control's response back to the concentration the response
// was computed from.
void TestDocumentFixtureTest::standardsFitBack()
{
    QFETCH(int, analyte);
    QFETCH(QString, control);
    QFETCH(double, concentration);

    const auto test = build();
    const StandardCurve curve = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, analyte);
    QVERIFY(!curve.curveId().isEmpty());
    // Eight levels in pairs make 16 wells, the blank row included.
    QCOMPARE(curve.pointWells().size(), 16);
    const CWellData well = test->plates()->byId(plate96)->well(CWellLocation(control));
    const ConcentrationResult result
        = test->curveFittingApi()->estimateConcentration(well, curve.curveId(), analyte, false);
    // Validity comes first, since the value means nothing when the estimate failed.
    QVERIFY(result.valid);
    QVERIFY2(
        qAbs(result.value - concentration) < 0.02 * concentration, qPrintable(QString::number(result.value)));
}

void TestDocumentFixtureTest::permissions()
{
    // The policy is kept in a local so that it can still be changed after the document has taken
    // it.
    auto policy = PermissionPolicy::without(SecurityPolicy::EditLayout);
    const auto test = build(policy);
    QVERIFY(!policy->hasPermission(104));
    QVERIFY(policy->hasPermission(102));
    policy->grant(104);
    QVERIFY(policy->hasPermission(104));
    policy->refuse(102);
    // Asked through the document, the refusal made after build() is seen, so the test shares this
    // policy object and keeps no snapshot of it.
    QVERIFY(!test->securityPolicy()->hasPermission(102));
    // The two questions are the one before the refusal and the one through the document; a
    // question about 102 during build() would raise the count.
    QCOMPARE(policy->timesAsked(102), 2);
}

QTEST_GUILESS_MAIN(TestDocumentFixtureTest)
#include "tst_testdocumentfixture.moc"
