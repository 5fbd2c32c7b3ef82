/*
 * Checks the plate model CPlateData with Qt Test: plate sizes, quadrants, groups, replicate sets
 * and the layout that spreads a dilution series over wells. Each test builds its own plate,
 * changes it through the setters and reads the wells back, so no state passes from one test to the
 * next. Slots whose names end in _data supply rows, and Qt Test runs the test of the same name
 * once per row. Several tests look at both the number stored in a well and the index from
 * replicate number to wells, because the two have to stay in step.
 */
#include "CPlateData.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {
QList<CWellLocation> locations(const QStringList& names)
{
    QList<CWellLocation> result;
    for (const QString& name : names)
        result.append(CWellLocation(name));
    return result;
}

QStringList names(const QList<CWellLocation>& list)
{
    QStringList result;
    for (const CWellLocation& location : list)
        result.append(location.toString());
    return result;
}

// Both ends are included, so rowOfWells('C', 1, 5) gives C1 to C5. A start beyond the end gives an
// empty list.
QStringList rowOfWells(QChar row, int from, int to)
{
    QStringList result;
    for (int c = from; c <= to; ++c)
        result.append(row + QString::number(c));
    return result;
}

// The description is part of what tells two groups apart: groupsAndLookups builds two groups with
// the same name and type that differ in nothing else.
CGroupData namedGroup(const QString& name, CGroupData::GroupType type, const QString& description = {})
{
    CGroupData group(type);
    group.setName(name);
    group.setDescription(description);
    return group;
}
} // namespace

class TestCPlateData : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void unsupportedSizeIsRefused();
    void sizeSwitchKeepsHiddenData();
    void quadrants();
    void checkedLocationFromOutside_data();
    void checkedLocationFromOutside();
    void setterRules();
    void hiddenWellsTakePartInGroups();
    void groupsAndLookups();
    void isGroupInQuadrant();
    void sortByExpectedConcentration();
    void pasteAndReset();
    void cloneIsIndependent();

    // replicate sets and dilution layout
    void applyReplicateData_data();
    void applyReplicateData();
    void dilutionFactors_data();
    void dilutionFactors();
    void nonPositiveDilutionFactorIsRefused_data();
    void nonPositiveDilutionFactorIsRefused();
    void layoutWithoutAnalytes();
    void replicateIndex();
    void renumberReplicates();
};

// Size code 0 stands for 8 rows of 12 wells, ending at H12, and code 1 for 16 rows of 24, ending
// at P24.
void TestCPlateData::construction_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("wellCount");
    QTest::addColumn<QString>("last");
    QTest::newRow("96") << 0 << 96 << "H12";
    QTest::newRow("384") << 1 << 384 << "P24";
}

void TestCPlateData::construction()
{
    QFETCH(int, code);
    QFETCH(int, wellCount);
    QFETCH(QString, last);

    const CPlateData plate(code);
    QCOMPARE(plate.plateSize(), code);
    QCOMPARE(plate.wellCount(), wellCount);
    QCOMPARE(plate.plateType(), QStringLiteral("Unknown"));
    QCOMPARE(plate.quad3Name(), QStringLiteral("Quadrant 3"));
    const QList<CWellLocation> listed = plate.wellLocations();
    QCOMPARE(listed.size(), wellCount);
    QCOMPARE(listed.first().toString(), QStringLiteral("A1"));
    QCOMPARE(listed.last().toString(), last);
    // Being sorted does not yet say whether the list runs along rows or down columns. The next
    // check settles it: A2, not B1, follows A1.
    QVERIFY(std::is_sorted(listed.cbegin(), listed.cend()));
    QCOMPARE(listed.at(1).toString(), QStringLiteral("A2"));
    // Positions count from 0 along the rows. Position 13 is B2 on the 96-well plate, since 13 = 1
    // * 12 + 1, but A14 on the 384-well plate, so a wrong column count would show here.
    for (int i : { 0, 13, wellCount - 1 })
        QCOMPARE(plate.wellLocationAt(i), listed.at(i));
    // The well count itself is one past the last position. Both it and a negative position give an
    // invalid location instead of wrapping round to a real well.
    QVERIFY(!plate.wellLocationAt(wellCount).isValid());
    QVERIFY(!plate.wellLocationAt(-1).isValid());
}

void TestCPlateData::unsupportedSizeIsRefused()
{
    // Every loop over wellCount must find that many wells.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unsupported plate size code 2"));
    // The expected warning is registered before this call because ignoreMessage acts on later
    // messages, and a message that never comes fails the test. The constructor has no way to
    // return a failure, so an unknown code leaves a plate of size code 0.
    const CPlateData plate(2);
    QCOMPARE(plate.plateSize(), 0);
    QCOMPARE(plate.wellLocations().size(), plate.wellCount());
    QVERIFY(!CPlateData::isValidPlateSize(2));
    QVERIFY(!CPlateData::isValidPlateSize(-1));

    // An existing plate reacts differently from a new one: the setter returns false and keeps the
    // size and the wells it had. The response in P24, a well found on the larger size alone, shows
    // that nothing was dropped on the way.
    CPlateData other(1);
    other.setResponse(CWellLocation("P24"), 3.0, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unsupported plate size code 5"));
    QVERIFY(!other.setPlateSize(5));
    QCOMPARE(other.plateSize(), 1);
    QCOMPARE(other.wellLocations().size(), 384);
    QCOMPARE(other.well(CWellLocation("P24")).response(1), 3.0);
}

void TestCPlateData::sizeSwitchKeepsHiddenData()
{
    CPlateData plate(0);
    const CWellLocation inside("B2");
    plate.setResponse(inside, 11.0, 1);
    plate.setSampleId(inside, "kept");
    QVERIFY(plate.setPlateSize(1));
    QCOMPARE(plate.wellLocations().size(), 384);
    QCOMPARE(plate.well(inside).sampleId(), QStringLiteral("kept"));

    // M20 lies outside the 96-well plate on both counts, as row 13 of 8 and column 20 of 12. B2
    // lies on both sizes and must come through each switch unchanged.
    const CWellLocation outside("M20");
    const CGroupData group = namedGroup("Std", CGroupData::Standard);
    // Both wells join one group so that the shrink can be seen to split them: the hidden well
    // loses the group while B2 keeps it.
    plate.setGroup({ outside, inside }, group);
    plate.setReplicateGroup(outside, 4);
    plate.setSampleId(outside, "S9");
    plate.setResponse(outside, 42.0, 1);
    plate.setExpectedConcentration(outside, 5.0, 1);
    plate.setExpectedConcentration(outside, 6.0, 2); // no response for analyte 2
    plate.setDilutionFactor(outside, 3.0, 1);
    plate.setRawSignalValue(outside, "Noise", 0.5, 1);
    plate.setOutlier(outside, true, 1);
    plate.setOutlierReason(outside, "drop", 1);
    plate.setRunStatus(outside, 1);

    // Shrinking clears the layout of the wells it hides: group, replicate number, sample ID, and
    // the expected concentration of analytes that have a response. Measured and entered values
    // such as responses, dilution factors, raw signals, outlier marks and run status stay stored.
    QVERIFY(plate.setPlateSize(0));
    QCOMPARE(plate.wellLocations().size(), 96);
    QVERIFY(!plate.wellLocations().contains(outside));
    // A hidden well is missing from wellLocations but can still be read through well().
    CWellData hidden = plate.well(outside);
    QCOMPARE(hidden.group().type(), int(CGroupData::Blank));
    QCOMPARE(hidden.replicateGroup(), 0);
    QVERIFY(hidden.sampleId().isEmpty());
    QCOMPARE(hidden.expectedConcentration(1), 0.0);
    QCOMPARE(hidden.expectedConcentration(2), 6.0); // only analytes with a response are cleared
    QCOMPARE(plate.well(inside).group(), group);

    QVERIFY(plate.setPlateSize(1));
    QCOMPARE(plate.wellLocations().size(), 384);
    // The local variable holds the state from before the switch, so the well has to be read again.
    // Growing the plate brings back what stayed stored, not the group or sample ID that the shrink
    // cleared.
    hidden = plate.well(outside);
    QCOMPARE(hidden.response(1), 42.0);
    QCOMPARE(hidden.dilutionFactor(1), 3.0);
    QCOMPARE(hidden.rawSignalValues(1).value("Noise"), 0.5);
    QVERIFY(hidden.isOutlier(1));
    QCOMPARE(hidden.outlierReason(1), QStringLiteral("drop"));
    QCOMPARE(hidden.runStatus(), 1);
}

void TestCPlateData::quadrants()
{
    CPlateData plate(1);
    plate.setName("Plate A");
    plate.setQuad3Name("Third");
    QCOMPARE(plate.quadrantName(CWellLocation::WholePlate), QStringLiteral("Plate A"));
    QCOMPARE(plate.quadrantName(CWellLocation::Quadrant3), QStringLiteral("Third"));
    // A value outside the known location types falls back to the plate's own name, as the whole
    // plate does.
    QCOMPARE(plate.quadrantName(static_cast<CWellLocation::LocationType>(9)), QStringLiteral("Plate A"));

    const QList<CWellLocation> q2 = plate.quadrantWellLocations(CWellLocation::Quadrant2);
    QCOMPARE(q2.size(), 96);
    QStringList expected;
    // Quadrant 2 takes every second row from A and every second column from 2. That makes 8 rows
    // times 12 columns, 96 wells, and the last pass has r = 14 and c = 24, which is O24.
    for (int r = 0; r < 16; r += 2)
        for (int c = 2; c <= 24; c += 2)
            expected.append(QChar(u'A' + r) + QString::number(c));
    QCOMPARE(names(q2), expected);
    QCOMPARE(q2.first().toString(), QStringLiteral("A2"));
    QCOMPARE(q2.last().toString(), QStringLiteral("O24"));

    const CPlateData small(0);
    // A 96-well plate is not divided: asking for any of the values 0 to 4 returns all its wells,
    // so callers need no special case for the small size.
    for (int q = 0; q <= 4; ++q)
        QCOMPARE(
            small.quadrantWellLocations(static_cast<CWellLocation::LocationType>(q)), small.wellLocations());
}

// The name has to match exactly. Column numbers start at 1, so A0 is refused, and neither lower
// case nor a trailing blank is put right. H13 and I1 are each one step past the small plate, by
// column and by row.
void TestCPlateData::checkedLocationFromOutside_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("96 H12") << 0 << "H12" << true;
    QTest::newRow("96 H13") << 0 << "H13" << false;
    QTest::newRow("96 I1") << 0 << "I1" << false;
    QTest::newRow("384 P24") << 1 << "P24" << true;
    QTest::newRow("384 P25") << 1 << "P25" << false;
    QTest::newRow("384 A0") << 1 << "A0" << false;
    QTest::newRow("384 P99") << 1 << "P99" << false;
    QTest::newRow("384 lower case") << 1 << "a1" << false;
    QTest::newRow("384 Q1") << 1 << "Q1" << false;
    QTest::newRow("384 blank") << 1 << "B2 " << false;
}

void TestCPlateData::checkedLocationFromOutside()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const CPlateData plate(code);
    CWellLocation location;
    // The result goes out through the pointer, and the return value says whether the name was
    // accepted. After a refusal the location must still be invalid, so a caller who overlooks the
    // return value does not end up with a real well.
    QCOMPARE(plate.checkedLocation(name, &location), accepted);
    if (accepted)
        QCOMPARE(location.toString(), name);
    else
        QVERIFY(!location.isValid());
}

void TestCPlateData::setterRules()
{
    CPlateData plate(0);
    const CWellLocation a1("A1");
    // Setters correct a value instead of refusing it. A negative concentration becomes 0 while a
    // small positive one such as 0.001 is kept, blanks around a sample ID are cut off, and a
    // dilution factor below 1 is stored as 1.
    plate.setExpectedConcentration(a1, -2.5, 1);
    QCOMPARE(plate.well(a1).expectedConcentration(1), 0.0);
    plate.setExpectedConcentration(a1, 0.001, 1);
    QCOMPARE(plate.well(a1).expectedConcentration(1), 0.001);
    plate.setSampleId(a1, " S1 ");
    QCOMPARE(plate.well(a1).sampleId(), QStringLiteral("S1"));
    plate.setDilutionFactor(a1, 0.2, 1);
    QCOMPARE(plate.well(a1).dilutionFactor(1), 1.0);

    // A location that no plate has stores nothing.
    const int before = plate.wellLocations().size();
    // One ignoreMessage covers one message, so it is repeated ahead of each call.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside every plate"));
    plate.setResponse(CWellLocation(""), 1.0, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside every plate"));
    // Row and column count from 0 here, so row 16 is the one after P, the last row of the larger
    // plate. Such a location differs from a hidden well, which at least one plate size has.
    plate.setResponse(CWellLocation(16, 0), 1.0, 1);
    plate.setPlateSize(1);
    QCOMPARE(plate.wellLocations().size(), 384);
    QVERIFY(before == 96);
}

void TestCPlateData::hiddenWellsTakePartInGroups()
{
    CPlateData plate(0);
    // Row J is the tenth, so J3 does not exist on a 96-well plate, though it does on a 384-well
    // one. Writing to it is allowed without a warning, and a group given to it afterwards counts
    // in wellsInGroup and groups. It is the act of shrinking that ungroups hidden wells, not their
    // being hidden.
    const CWellLocation hidden("J3");
    plate.setResponse(hidden, 1.0, 1);
    QVERIFY(!plate.wellLocations().contains(hidden));
    QCOMPARE(plate.well(hidden).response(1), 1.0);
    const CGroupData group = namedGroup("Hidden", CGroupData::Unknown);
    plate.setGroup({ hidden }, group);
    QCOMPARE(plate.wellsInGroup(group), QList<CWellLocation> { hidden });
    QCOMPARE(plate.groups(), QList<CGroupData> { group });
}

void TestCPlateData::groupsAndLookups()
{
    CPlateData plate(0);
    const CGroupData first = namedGroup("G", CGroupData::Standard, "first");
    const CGroupData second = namedGroup("G", CGroupData::Standard, "second");
    const CGroupData control = namedGroup("C", CGroupData::Control);
    // The groups are assigned in an order unlike the expected one. groups() goes by the earliest
    // well of each group, A1, then A5, then B1, so the order of the calls has no effect.
    plate.setGroup(locations({ "B1", "B2" }), second);
    plate.setGroup(locations({ "A5", "C1" }), first);
    plate.setGroup(locations({ "A1" }), control);

    QCOMPARE(plate.groups(), (QList<CGroupData> { control, first, second })); // order of first well
    // When two groups share a name, the lookup returns the one whose first well comes earlier: A5
    // lies ahead of B1, so it is the group described as first.
    QCOMPARE(plate.group("G").description(), QStringLiteral("first"));
    QVERIFY(plate.hasGroup("C"));
    QVERIFY(!plate.hasGroup("missing"));
    // A lookup that finds nothing returns a group of type Blank and does not fail. hasGroup tells
    // whether the name exists.
    QCOMPARE(plate.group("missing").type(), int(CGroupData::Blank));
    QCOMPARE(names(plate.wellsInGroup(second)), (QStringList { "B1", "B2" }));

    // A group lives in the wells that carry it. A1 was the only well of C, so clearing that well
    // makes the whole group disappear.
    plate.clearGroup(locations({ "A1" }));
    QVERIFY(!plate.hasGroup("C"));
    QCOMPARE(plate.groups().size(), 2);
}

void TestCPlateData::isGroupInQuadrant()
{
    CPlateData plate(1);
    const CGroupData inQ4 = namedGroup("Q4", CGroupData::Unknown);
    const CGroupData spread = namedGroup("Spread", CGroupData::Unknown);
    const CGroupData empty = namedGroup("Empty", CGroupData::Unknown);
    // B2, D4 and P24 all have an even row number and an even column number, which places them in
    // quadrant 4. A1 and A2 fall into quadrants 1 and 2, so their group is on the whole plate but
    // in no single quadrant.
    plate.setGroup(locations({ "B2", "D4", "P24" }), inQ4);
    plate.setGroup(locations({ "A1", "A2" }), spread);

    // A group without wells counts as being nowhere, not even on the whole plate. A test that
    // merely looked for wells outside the quadrant would wrongly say yes.
    QVERIFY(!plate.isGroupInQuadrant(CWellLocation::WholePlate, empty));
    QVERIFY(!plate.isGroupInQuadrant(CWellLocation::Quadrant1, empty));
    QVERIFY(plate.isGroupInQuadrant(CWellLocation::WholePlate, spread));
    QVERIFY(plate.isGroupInQuadrant(CWellLocation::Quadrant4, inQ4));
    for (auto q : { CWellLocation::Quadrant1, CWellLocation::Quadrant2, CWellLocation::Quadrant3 })
        QVERIFY(!plate.isGroupInQuadrant(q, inQ4));
    for (int q = 1; q <= 4; ++q)
        QVERIFY(!plate.isGroupInQuadrant(static_cast<CWellLocation::LocationType>(q), spread));
}

void TestCPlateData::sortByExpectedConcentration()
{
    CPlateData plate(0);
    const QStringList wells { "A1", "A2", "A3", "A4" };
    const QList<double> values { 10, 100, 10, 1000 };
    for (int i = 0; i < wells.size(); ++i)
        plate.setExpectedConcentration(CWellLocation(wells.at(i)), values.at(i), 1);
    QList<CWellLocation> list = locations(wells);
    // The sort runs from high to low and is stable: 1000 in A4, 100 in A2, then A1 and A3, which
    // both have 10 and keep the order in which they were listed. The last argument picks the
    // analyte whose concentrations are compared.
    plate.sortByExpectedConcentration(list, 1);
    QCOMPARE(names(list), (QStringList { "A4", "A2", "A1", "A3" }));

    QList<CWellLocation> single = locations({ "H1" });
    plate.sortByExpectedConcentration(single, 1);
    QCOMPARE(names(single), QStringList { "H1" });

    // Another analyte: all 0, order kept.
    list = locations(wells);
    plate.sortByExpectedConcentration(list, 2);
    QCOMPARE(names(list), wells);
}

void TestCPlateData::pasteAndReset()
{
    CPlateData plate(0);
    const CWellLocation target("C3");
    const CGroupData group = namedGroup("U", CGroupData::Unknown);
    plate.setGroup({ target }, group);
    plate.setResponse(target, 9.0, 1);
    plate.setExpectedConcentration(target, 3.0, 2);
    plate.setOutlier(target, true, 1);

    CWellData source;
    source.setExpectedConcentration(-4.0, 1);
    source.setDilutionFactor(8.0, 1);
    source.setSampleId("  pasted ");
    source.setReplicateGroup(6);
    // Pasting merges and does not replace the well. Analyte 2 has no concentration in the source
    // and keeps 3.0, and the group, response and outlier mark of the target stay. Values that are
    // taken over follow the setter rules, so -4.0 arrives as 0.0 and the sample ID loses its
    // blanks.
    plate.pasteWellData(target, source);
    CWellData well = plate.well(target);
    QCOMPARE(well.expectedConcentration(1), 0.0);
    QCOMPARE(well.expectedConcentration(2), 3.0);
    QCOMPARE(well.dilutionFactor(1), 8.0);
    QCOMPARE(well.sampleId(), QStringLiteral("pasted"));
    QCOMPARE(well.replicateGroup(), 6);
    QCOMPARE(well.group(), group);
    QCOMPARE(well.response(1), 9.0);
    QVERIFY(well.isOutlier(1));
    // The pasted replicate number has to reach the index as well, or replicate lookups would miss
    // this well.
    QCOMPARE(plate.replicateIndex().values(6), QList<CWellLocation> { target });

    // The paste left analyte 1 at 0.0, so a value is needed that the reset can be seen to clear.
    // Resetting follows the same rule as shrinking: analytes with a response lose their
    // concentration, the others keep it.
    plate.setExpectedConcentration(target, 7.0, 1);
    plate.resetWells({ target });
    well = plate.well(target);
    QCOMPARE(well.group().type(), int(CGroupData::Blank));
    QCOMPARE(well.replicateGroup(), 0);
    QVERIFY(well.sampleId().isEmpty());
    QCOMPARE(well.expectedConcentration(1), 0.0); // has a response
    QCOMPARE(well.expectedConcentration(2), 3.0); // has none
    QCOMPARE(well.dilutionFactor(1), 8.0);
    QCOMPARE(well.response(1), 9.0);
    QVERIFY(well.isOutlier(1));
    QVERIFY(plate.replicateIndex().values(6).isEmpty());
}

void TestCPlateData::cloneIsIndependent()
{
    CPlateData plate(0);
    plate.setName("P");
    plate.setResponse(CWellLocation("A1"), 1.0, 1);
    // The caller owns the copy, which comes back as a pointer to the base class. The cast also
    // proves that the copy is a full plate.
    std::unique_ptr<CTestData> copy(plate.clone());
    auto* clone = dynamic_cast<CPlateData*>(copy.get());
    QVERIFY(clone);
    QCOMPARE(clone->name(), QStringLiteral("P"));
    QCOMPARE(clone->well(CWellLocation("A1")), plate.well(CWellLocation("A1")));
    clone->setResponse(CWellLocation("A1"), 2.0, 1);
    // This changes the index of the copy too. The original's index must stay empty, which would
    // fail if both plates shared one.
    clone->setReplicateGroup(CWellLocation("A2"), 3);
    QCOMPARE(plate.well(CWellLocation("A1")).response(1), 1.0);
    QCOMPARE(plate.well(CWellLocation("A2")).replicateGroup(), 0);
    QVERIFY(plate.replicateIndex().isEmpty());
}

// Rows: the wells, count, direction, order, top, factor, blank; then the expected sets (each a list of
// well names) and the expected concentration of analyte 1 per set, computed as top / factor^step.
void TestCPlateData::applyReplicateData_data()
{
    QTest::addColumn<QStringList>("wells");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<QList<QStringList>>("sets");
    QTest::addColumn<QList<double>>("concentrations");

    const QStringList rowA = rowOfWells('A', 1, 12);
    const QList<QStringList> pairsA { { "A1", "A2" }, { "A3", "A4" }, { "A5", "A6" }, { "A7", "A8" },
        { "A9", "A10" }, { "A11", "A12" } };
    // Computes the expected concentrations independently of the plate. With top 800, factor 2 and
    // 6 sets, the descending steps are 0 to 5, ending at 800 / 32 = 25, and ascending order runs
    // through the same steps backwards.
    auto series = [](double top, double factor, int n, bool ascending, bool blank) {
        QList<double> values;
        for (int i = 0; i < n; ++i) {
            const int step = ascending ? n - 1 - i : i;
            // The blank takes the place of the lowest concentration, which comes first in
            // ascending order and last in descending order. The other sets keep their values: the
            // 25 becomes 0 and the 50 next to it stays.
            const bool lowest = ascending ? i == 0 : i == n - 1;
            values.append(blank && lowest ? 0.0 : top / std::pow(factor, step));
        }
        return values;
    };

    QTest::newRow("row horizontal descending")
        << rowA << 2 << 1 << 1 << false << pairsA << QList<double> { 800, 400, 200, 100, 50, 25 };
    QTest::newRow("row vertical is the same")
        << rowA << 2 << 0 << 1 << false << pairsA << series(800, 2, 6, false, false);
    QTest::newRow("ascending reverses")
        << rowA << 2 << 1 << 0 << false << pairsA << QList<double> { 25, 50, 100, 200, 400, 800 };
    QTest::newRow("blank descending")
        << rowA << 2 << 1 << 1 << true << pairsA << QList<double> { 800, 400, 200, 100, 50, 0 };
    QTest::newRow("blank ascending") << rowA << 2 << 1 << 0 << true << pairsA
                                     << QList<double> { 0, 50, 100, 200, 400, 800 };

    QStringList twoColumns;
    for (QChar r : QStringLiteral("ABCDEFGH"))
        twoColumns << QString(r) + "1" << QString(r) + "2";
    // Going down, the sets fill column 1 from A to H before column 2 starts, so A1 pairs with B1.
    // The horizontal row below uses the same wells and pairs A1 with A2.
    QTest::newRow("two columns vertical")
        << twoColumns << 2 << 0 << 1 << false
        << QList<QStringList> { { "A1", "B1" }, { "C1", "D1" }, { "E1", "F1" }, { "G1", "H1" },
               { "A2", "B2" }, { "C2", "D2" }, { "E2", "F2" }, { "G2", "H2" } }
        << series(800, 2, 8, false, false);
    QTest::newRow("two columns horizontal")
        << twoColumns << 2 << 1 << 1 << false
        << QList<QStringList> { { "A1", "A2" }, { "B1", "B2" }, { "C1", "C2" }, { "D1", "D2" },
               { "E1", "E2" }, { "F1", "F2" }, { "G1", "G2" }, { "H1", "H2" } }
        << series(800, 2, 8, false, false);
    // A direction other than 0 and 1 is read as horizontal. The wells are listed backwards, yet A1
    // gets the top concentration, since the layout sorts them first.
    QTest::newRow("other direction is row-major")
        << QStringList { "B1", "A2", "A1" } << 1 << 7 << 1 << false
        << QList<QStringList> { { "A1" }, { "A2" }, { "B1" } } << series(800, 2, 3, false, false);
    // Five wells in pairs leave one over. C5 forms a set of its own with the next number and the
    // next step, 800 / 4 = 200.
    QTest::newRow("remainder set") << rowOfWells('C', 1, 5) << 2 << 1 << 1 << false
                                   << QList<QStringList> { { "C1", "C2" }, { "C3", "C4" }, { "C5" } }
                                   << series(800, 2, 3, false, false);
    QTest::newRow("order other than 0 is descending")
        << rowOfWells('D', 1, 4) << 2 << 1 << 5 << false
        << QList<QStringList> { { "D1", "D2" }, { "D3", "D4" } } << QList<double> { 800, 400 };
}

void TestCPlateData::applyReplicateData()
{
    QFETCH(QStringList, wells);
    QFETCH(int, count);
    QFETCH(int, direction);
    QFETCH(int, order);
    QFETCH(bool, blank);
    QFETCH(QList<QStringList>, sets);
    QFETCH(QList<double>, concentrations);

    CPlateData plate(1);
    // New sets are numbered from one above the highest number on the plate, so the first set gets
    // 41. P1 occurs in none of the rows and keeps its 40.
    plate.setReplicateGroup(CWellLocation("P1"), 40); // numbers above every number in use
    for (const QString& name : wells)
        plate.setSampleId(CWellLocation(name), "old");

    CReplicateData layout(count, direction, 800.0, order, 2.0, blank);
    layout.setAnalytes({ 1 });
    QList<CWellLocation> given = locations(wells);
    std::reverse(given.begin(), given.end()); // any order
    QVERIFY(plate.applyReplicateData(layout, CGroupData::Standard, given));

    // This check comes first because the loop reads both lists at the same index.
    QCOMPARE(sets.size(), concentrations.size());
    for (int s = 0; s < sets.size(); ++s) {
        for (const QString& name : sets.at(s)) {
            const CWellData well = plate.well(CWellLocation(name));
            QCOMPARE(well.replicateGroup(), 41 + s);
            QVERIFY(well.sampleId().isEmpty());
            QCOMPARE(well.expectedConcentration(1), concentrations.at(s));
            // The factor of 2 describes the steps between standards and is not stored as the
            // dilution of their wells. dilutionFactors covers the group type where it is.
            QCOMPARE(well.dilutionFactor(1), 1.0);
            QCOMPARE(well.expectedConcentration(2), 0.0); // not in the layout
        }
        const CWellLocation first(sets.at(s).first());
        // replicateWells returns the other members and leaves out the well asked about, hence the
        // list without its first name.
        QCOMPARE(names(plate.replicateWells(first)), sets.at(s).mid(1));
    }
    QCOMPARE(plate.maxReplicateGroup(), 40 + int(sets.size()));
}

void TestCPlateData::dilutionFactors_data()
{
    QTest::addColumn<int>("groupType");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("stored");
    // The factor is stored in wells of type Unknown and left at 1 for standards and controls. The
    // usual lower limit applies as well, so 0.5 is stored as 1.
    QTest::newRow("unknown 5") << int(CGroupData::Unknown) << 5.0 << 5.0;
    QTest::newRow("standard 5") << int(CGroupData::Standard) << 5.0 << 1.0;
    QTest::newRow("control 5") << int(CGroupData::Control) << 5.0 << 1.0;
    QTest::newRow("unknown 0.5") << int(CGroupData::Unknown) << 0.5 << 1.0;
}

void TestCPlateData::dilutionFactors()
{
    QFETCH(int, groupType);
    QFETCH(double, factor);
    QFETCH(double, stored);
    CPlateData plate(0);
    CReplicateData layout(1, 0, 100.0, 1, factor, false);
    layout.setAnalytes({ 1, 3 });
    const QList<CWellLocation> wells = locations({ "A1", "B1", "C1" });
    QVERIFY(plate.applyReplicateData(layout, groupType, wells));
    for (const CWellLocation& location : wells) {
        QCOMPARE(plate.well(location).dilutionFactor(1), stored);
        QCOMPARE(plate.well(location).dilutionFactor(3), stored);
    }
    // The series is computed with the factor as given, whatever the wells store. C1 is the third
    // set, so a factor of 5 gives 100 / 25 = 4, and 0.5 gives 100 / 0.25 = 400.
    QCOMPARE(plate.well(CWellLocation("C1")).expectedConcentration(3), 100.0 / std::pow(factor, 2));
}

void TestCPlateData::nonPositiveDilutionFactorIsRefused_data()
{
    QTest::addColumn<double>("factor");
    // Each of these would spoil the division by powers of the factor. Values that are not finite
    // are refused along with zero and negative ones.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
    QTest::newRow("nan") << qQNaN();
    QTest::newRow("infinite") << qInf();
}

void TestCPlateData::nonPositiveDilutionFactorIsRefused()
{
    QFETCH(double, factor);
    CPlateData plate(0);
    plate.setSampleId(CWellLocation("A1"), "keep");
    CReplicateData layout(2, 0, 100.0, 1, factor, false);
    layout.setAnalytes({ 1 });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Dilution factor .* refused"));
    // The factor is checked before any well is touched, so a refusal leaves sample ID, replicate
    // number and concentrations as they were. A4 would be in the second set, the first one where
    // the factor enters the calculation.
    QVERIFY(!plate.applyReplicateData(layout, CGroupData::Unknown, locations({ "A1", "A2", "A3", "A4" })));
    const CWellData well = plate.well(CWellLocation("A1"));
    QCOMPARE(well.sampleId(), QStringLiteral("keep"));
    QCOMPARE(well.replicateGroup(), 0);
    QVERIFY(well.expectedConcentrations().isEmpty());
    QVERIFY(std::isfinite(plate.well(CWellLocation("A4")).expectedConcentration(1)));
}

void TestCPlateData::layoutWithoutAnalytes()
{
    CPlateData plate(0);
    const QList<CWellLocation> wells = locations({ "A1", "A2", "A3" });
    for (const CWellLocation& location : wells) {
        plate.setSampleId(location, "old");
        plate.setExpectedConcentration(location, 5.0, 1);
    }
    // A default layout puts one well in each set, so the third well gets number 3. Numbers and
    // sample IDs change even without analytes, but no concentration is written, and the 5.0 stays.
    QVERIFY(plate.applyReplicateData(CReplicateData(), CGroupData::Standard, wells));
    QCOMPARE(plate.well(wells.at(2)).replicateGroup(), 3);
    QVERIFY(plate.well(wells.at(2)).sampleId().isEmpty());
    QCOMPARE(plate.well(wells.at(2)).expectedConcentration(1), 5.0);

    // A count of 0 leaves everything as it was.
    CReplicateData none(0, 0, 100.0, 1, 2.0, false);
    none.setAnalytes({ 1 });
    // Doing nothing counts as success here, unlike the refused factor, which returns false.
    QVERIFY(plate.applyReplicateData(none, CGroupData::Standard, wells));
    QCOMPARE(plate.well(wells.at(2)).replicateGroup(), 3);
    QCOMPARE(plate.well(wells.at(2)).expectedConcentration(1), 5.0);
}

void TestCPlateData::replicateIndex()
{
    CPlateData plate(0);
    for (const CWellLocation& location : locations({ "B2", "B3", "B4" }))
        plate.setReplicateGroup(location, 4);
    QCOMPARE(names(plate.replicateWells(CWellLocation("B2"))), (QStringList { "B3", "B4" }));
    QCOMPARE(names(plate.replicateWells(CWellLocation("B4"))), (QStringList { "B2", "B3" }));
    // A1 has number 0, which means no set. Wells that share the 0 are not replicates of one
    // another.
    QVERIFY(plate.replicateWells(CWellLocation("A1")).isEmpty());

    // Moving a well has to take it out of its old set as well as add it to the new one. Otherwise
    // B2 would still count B3 as its replicate.
    plate.setReplicateGroup(CWellLocation("B3"), 5);
    QCOMPARE(plate.replicateIndex().values(5), QList<CWellLocation> { CWellLocation("B3") });
    QVERIFY(!plate.replicateIndex().values(4).contains(CWellLocation("B3")));
    QCOMPARE(names(plate.replicateWells(CWellLocation("B2"))), QStringList { "B4" });
    QVERIFY(plate.replicateWells(CWellLocation("B3")).isEmpty());
    QCOMPARE(plate.maxReplicateGroup(), 5);
}

void TestCPlateData::renumberReplicates()
{
    CPlateData plate(0);
    const QMap<int, QStringList> sets { { 12, { "A1", "H12" } }, { 3, { "C5", "C6", "D1" } },
        { 7, { "B1" } } };
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        for (const QString& name : it.value())
            plate.setReplicateGroup(CWellLocation(name), it.key());
    plate.setReplicateGroup(CWellLocation("E5"), 0);

    plate.renumberReplicates();
    // Numbers are closed up in ascending order of the old ones, so 3, 7 and 12 become 1, 2 and 3
    // and the sets keep their members. Number 0 is left out and must not turn into a set.
    const QMap<int, int> renumbered { { 3, 1 }, { 7, 2 }, { 12, 3 } };
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        for (const QString& name : it.value())
            QCOMPARE(plate.well(CWellLocation(name)).replicateGroup(), renumbered.value(it.key()));
        QCOMPARE(names(plate.replicateIndex().values(renumbered.value(it.key()))).size(), it.value().size());
    }
    QCOMPARE(plate.well(CWellLocation("E5")).replicateGroup(), 0);
    QVERIFY(!plate.replicateIndex().contains(0));
    QCOMPARE(plate.maxReplicateGroup(), 3);
    QCOMPARE(names(plate.replicateWells(CWellLocation("D1"))), (QStringList { "C5", "C6" }));
}

// The class is declared in a source file, so its moc output has to be included after it. Without
// that include the program would not link.
QTEST_MAIN(TestCPlateData)
#include "tst_cplatedata.moc"
