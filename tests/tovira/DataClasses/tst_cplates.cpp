/*
 * Checks the plate manager CPlates: grouping wells, the signals it sends, spreading values over
 * replicates, caching fitted standard curves and taking over standards from another manager. A
 * test normally builds a Setup, changes plates through the manager, and then compares well data,
 * the logged signals or the IDs of curves. Curve IDs come from one counter shared by the whole
 * program, so tests compare its differences to tell a new fit from a cached curve. The fitting
 * object is made once before the first test and shared by all of them.
 */
#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CurveFittingApi.h"
#include "CurveFixture.h"
#include "SignalLog.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace CurveFixture;

namespace {

CWellLocation at(const char* name)
{
    return CWellLocation(QString::fromLatin1(name));
}

// Plate manager with two analytes (bead ids 11 and 12) and a bridge, as a test sets it up.
struct Setup
{
    // The analytes are declared before the plates, which are given a pointer to them. Members are
    // destroyed in reverse order, so the plates go first.
    CAnalytes analytes;
    CPlates plates;
    int a1 = -1;
    int a2 = -1;

    explicit Setup(const QSharedPointer<CurveFittingApi>& api)
    {
        a1 = analytes.add(QStringLiteral("IL-6"));
        a2 = analytes.add(QStringLiteral("TNF"));
        // The bead IDs differ from the analyte IDs on purpose: importExternalStandard maps from a
        // bead ID of the target to an analyte ID of the source.
        analytes.setBeadId(a1, 11);
        analytes.setBeadId(a2, 12);
        plates.setAnalytes(&analytes);
        plates.setCurveFittingApi(api);
    }

    // Returns the plate ID, not the group name. The manager changes a name that is used on another
    // plate, so callers have to pass one that is still free in this Setup. The first analyte gets
    // a rising curve and the second a falling one, which lets a test tell them apart.
    int addStandardPlate(const QString& group)
    {
        const int id = plates.add(QStringLiteral("Plate 1"));
        plates.groupWells(id, standardWells(), CGroupData::Standard, standardLayout(), group);
        fillResponses(&plates, id, group, a1, rising);
        fillResponses(&plates, id, group, a2, falling);
        return id;
    }
};

SignalLog* watchPlates(CPlates* plates, QObject* parent)
{
    // The log belongs to the parent, here the test object, so it outlives the Setup it watches. It
    // records from this call on, which is why tests prepare their plates first. An entry holds the
    // signal's name and arguments, with a question mark for the group object in groupAdded, and
    // take() returns what has come in since the last take().
    auto* log = new SignalLog;
    log->setParent(parent);
    log->watch(plates, &CPlates::plateSizeChanged, QStringLiteral("plateSizeChanged"));
    log->watch(plates, &CPlates::groupAdded, QStringLiteral("groupAdded"));
    log->watch(plates, &CPlates::groupRemoved, QStringLiteral("groupRemoved"));
    log->watch(plates, &CPlates::groupRenamed, QStringLiteral("groupRenamed"));
    log->watch(plates, &CPlates::groupMembersChanged, QStringLiteral("groupMembersChanged"));
    log->watch(plates, &CTestDataManager::dataChanged, QStringLiteral("dataChanged"));
    log->watch(plates, &CTestDataManager::aboutToRemoveData, QStringLiteral("aboutToRemoveData"));
    return log;
}

using PlateEdit = std::function<void(Setup&, int plate, int otherPlate)>;

// The four curves a test shows: Std (on the first plate) as 4PL for both analytes and as 5PL for
// the first, and Std2 (on the other plate) as 4PL for the first analyte.
QList<StandardCurveKey> shownCurves(const Setup& s)
{
    // The order matters: the rows of editsRefitOnlyChangedStandards name these curves by position,
    // 0 to 3.
    return { StandardCurveKey(QStringLiteral("Std"), CCurveFit::FourPL, s.a1),
        StandardCurveKey(QStringLiteral("Std"), CCurveFit::FourPL, s.a2),
        StandardCurveKey(QStringLiteral("Std"), CCurveFit::FivePL, s.a1),
        StandardCurveKey(QStringLiteral("Std2"), CCurveFit::FourPL, s.a1) };
}

// Asks the manager, so the answer may come from its cache. Tests that need a fit made apart from
// the cache build a StandardCurve themselves.
StandardCurve curveOf(Setup& s, const StandardCurveKey& key)
{
    return s.plates.standardCurve(key.groupName(), CCurveFit::FitOption(key.fitOption()), key.analyteId());
}

} // namespace
// Lets test rows carry a function as a value. The macro specializes a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PlateEdit)

class TestCPlates : public QObject
{
    Q_OBJECT

    QSharedPointer<CurveFittingApi> m_api;

private slots:
    void initTestCase()
    {
        // The start-up comes first because the configurations handed to the fitting object on the
        // next line are read after it.
        startUpLikeTheProgram();
        m_api = QSharedPointer<CurveFittingApi>::create(instrumentConfiguration(), userConfiguration());
    }

    void basics()
    {
        CPlates plates;
        QCOMPARE(plates.defaultName(), QStringLiteral("Plate 1"));
        const int id = plates.addDefault();
        // A plate added by default has 384 wells. Other tests rely on this when they use wells
        // such as J20 or I1.
        QCOMPARE(plates.byId(id)->wellCount(), 384);
        // An unknown ID gives a null pointer, so callers have to check the result before using it.
        QVERIFY(!plates.byId(id + 100));
        QCOMPARE(plates.plateIdOfGroup(QStringLiteral("nothing")), -1);
        QCOMPARE(plates.groupType(QStringLiteral("nothing")), int(CGroupData::Blank));
        QCOMPARE(plates.group(QStringLiteral("nothing")).type(), int(CGroupData::Blank));
    }

    void unknownPlateIdsChangeNothing()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        SignalLog* log = watchPlates(&s.plates, this);
        // The unknown ID is turned into position -1, which is what the message reports. Each of
        // the three calls logs it once and returns without a change, so the message is announced
        // ahead of each one.
        QTest::ignoreMessage(
            QtCriticalMsg, "Attempt to access plate out of bounds at index -1 when size is 1");
        QVERIFY(
            s.plates
                .groupWells(id + 5, { at("A1") }, CGroupData::Standard, CReplicateData(), QStringLiteral("G"))
                .isEmpty());
        QTest::ignoreMessage(
            QtCriticalMsg, "Attempt to access plate out of bounds at index -1 when size is 1");
        s.plates.setPlateType(id + 5, QStringLiteral("Deep"));
        QTest::ignoreMessage(
            QtCriticalMsg, "Attempt to access plate out of bounds at index -1 when size is 1");
        s.plates.setResponse(id + 5, at("A1"), 3.0, s.a1);
        // A refused call must not send signals either, or listeners would refresh for a change
        // that did not happen.
        QVERIFY(log->take().isEmpty());
        QVERIFY(s.plates.groupNames().isEmpty());
        s.plates.setPlateType(id, QStringLiteral("Deep"));
        QCOMPARE(s.plates.byId(id)->plateType(), QStringLiteral("Deep"));
    }

    void groupingSignalsAndNames()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        SignalLog* log = watchPlates(&s.plates, this);

        // An empty name asks the manager to make one up from the group type. The name in use is
        // the return value, and callers have to go on with that one.
        QCOMPARE(s.plates.groupWells(
                     id, { at("A1"), at("A2") }, CGroupData::Standard, CReplicateData(), QString()),
            QStringLiteral("Standard Curve Group 1"));
        // The order is part of what is checked: the new group is announced before its members, and
        // the general dataChanged comes last.
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("groupAdded(%1, ?)").arg(id),
                QStringLiteral("groupMembersChanged(%1)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));

        // Appending keeps the group's type and announces no new group.
        QCOMPARE(s.plates.groupWells(id, { at("A3") }, CGroupData::Control, CReplicateData(),
                     QStringLiteral("Standard Curve Group 1")),
            QStringLiteral("Standard Curve Group 1"));
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("groupMembersChanged(%1)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
        // The pointer leads to the plate inside the manager, so it shows later changes without
        // being fetched again.
        const CPlateData* plate = s.plates.byId(id);
        QCOMPARE(plate->wellsInGroup(plate->group(QStringLiteral("Standard Curve Group 1"))).size(), 3);
        QCOMPARE(s.plates.groupType(QStringLiteral("Standard Curve Group 1")), int(CGroupData::Standard));

        // Regrouping every well of the group empties it first and creates it anew.
        s.plates.groupWells(id, { at("A1"), at("A2"), at("A3") }, CGroupData::Standard, CReplicateData(),
            QStringLiteral("Standard Curve Group 1"));
        // The wells leave their group before they are grouped again. With A1, A2 and A3 all taken
        // out nothing is left of it, so it counts as removed and then as added, although the name
        // stays the same. Adding A3 above left the other wells in place and sent neither signal.
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("groupRemoved(%1, Standard Curve Group 1)").arg(id),
                QStringLiteral("groupAdded(%1, ?)").arg(id),
                QStringLiteral("groupMembersChanged(%1)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));

        // A name used on another plate gives a second group with a unique name.
        const int other = s.plates.addDefault();
        // Group names are unique across all plates. The same name on the same plate means adding
        // to the group, while on another plate it leads to a new name.
        const QString second = s.plates.groupWells(other, { at("B1") }, CGroupData::Standard,
            CReplicateData(), QStringLiteral("Standard Curve Group 1"));
        QVERIFY(second != QStringLiteral("Standard Curve Group 1"));
        QCOMPARE(s.plates.plateIdOfGroup(second), other);
        QCOMPARE(s.plates.standardGroupNames(),
            (QStringList { QStringLiteral("Standard Curve Group 1"), second }));
    }

    // Replicates of one set belong to one group. With count 0 the manager keeps the set and moves
    // its other members along, and with a positive count it gives the chosen wells new numbers,
    // which takes them out of the old set.
    void layoutDecidesWhichReplicatesMove()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(
            id, { at("A1"), at("A2") }, CGroupData::Unknown, CReplicateData(2), QStringLiteral("U"));
        // Count 0 keeps the numbers: grouping A1 brings its set-mate A2 along.
        s.plates.groupWells(id, { at("A1") }, CGroupData::Control, CReplicateData(0), QStringLiteral("C"));
        const CPlateData* plate = s.plates.byId(id);
        QCOMPARE(plate->well(at("A2")).group().name(), QStringLiteral("C"));
        // Both wells of U have moved to C, so U no longer exists.
        QVERIFY(!s.plates.groupNames().contains(QStringLiteral("U")));
        // A positive count gives fresh numbers: only the given well moves.
        s.plates.groupWells(id, { at("A1") }, CGroupData::Unknown, CReplicateData(1), QStringLiteral("U2"));
        QCOMPARE(plate->well(at("A2")).group().name(), QStringLiteral("C"));
        QCOMPARE(plate->well(at("A1")).group().name(), QStringLiteral("U2"));
    }

    void switchingTo96WellsUngroupsTheRest()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(
            id, { at("A1") }, CGroupData::Control, CReplicateData(), QStringLiteral("Inside"));
        // I1 lies beyond the 8 rows and A13 beyond the 12 columns of the small plate, so both
        // limits are tried. No well of this group stays visible, and the group goes away.
        s.plates.groupWells(
            id, { at("I1"), at("A13") }, CGroupData::Control, CReplicateData(), QStringLiteral("Outside"));
        SignalLog* log = watchPlates(&s.plates, this);
        s.plates.setPlateSize(id, CPlateData::Plate96);
        // The lost group is announced before the size change, followed by the members and the
        // general change.
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("groupRemoved(%1, Outside)").arg(id),
                QStringLiteral("plateSizeChanged(%1)").arg(id),
                QStringLiteral("groupMembersChanged(%1)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
        QCOMPARE(s.plates.groupNames(), QStringList { QStringLiteral("Inside") });
        // Growing the plate again does not bring the lost group back. The remaining group must not
        // be reported as removed on the way.
        s.plates.setPlateSize(id, CPlateData::Plate384);
        QVERIFY(!log->take().contains(QStringLiteral("groupRemoved(%1, Inside)").arg(id)));
        QCOMPARE(s.plates.groupNames(), QStringList { QStringLiteral("Inside") });
    }

    void renameRefusals_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("used") << QStringLiteral("Other");
        QTest::newRow("empty") << QString();
        // A name can be too long as well as empty or taken: one of 101 characters is refused.
        QTest::newRow("101 characters") << QString(101, QLatin1Char('x'));
    }

    void renameRefusals()
    {
        QFETCH(QString, newName);
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(id, { at("A1") }, CGroupData::Control, CReplicateData(), QStringLiteral("Mine"));
        s.plates.groupWells(id, { at("A2") }, CGroupData::Control, CReplicateData(), QStringLiteral("Other"));
        SignalLog* log = watchPlates(&s.plates, this);
        // The first call fails because of the new name and the second because the old one does not
        // exist. Neither may send a signal or touch a well, which the next two checks confirm.
        QVERIFY(!s.plates.renameGroup(QStringLiteral("Mine"), newName));
        QVERIFY(!s.plates.renameGroup(QStringLiteral("Missing"), QStringLiteral("New")));
        QVERIFY(log->take().isEmpty());
        QCOMPARE(s.plates.byId(id)->well(at("A1")).group().name(), QStringLiteral("Mine"));
    }

    void renameMovesTheWells()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(
            id, { at("A1"), at("B1") }, CGroupData::Control, CReplicateData(), QStringLiteral("Mine"));
        QSignalSpy renamed(&s.plates, &CPlates::groupRenamed);
        QVERIFY(s.plates.renameGroup(QStringLiteral("Mine"), QStringLiteral("Yours")));
        // One signal covers the whole group, whatever the number of its wells. Its first argument
        // is the plate ID.
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(renamed.first().at(0).toInt(), id);
        const CPlateData* plate = s.plates.byId(id);
        QCOMPARE(plate->well(at("B1")).group().name(), QStringLiteral("Yours"));
        QCOMPARE(s.plates.plateIdOfGroup(QStringLiteral("Yours")), id);
        // The old name is free again after the rename, so looking it up gives -1 like any unknown
        // name.
        QCOMPARE(s.plates.plateIdOfGroup(QStringLiteral("Mine")), -1);
    }

    void wellValuesAndReplicates()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(id, { at("A1"), at("A2"), at("A3") }, CGroupData::Unknown, CReplicateData(3),
            QStringLiteral("U"));
        // An analyte ID of -1 stands for all analytes. The three wells form one set, so the factor
        // entered for A2 also reaches A1 and A3, for both analytes.
        s.plates.setDilutionFactor(id, at("A2"), 8.0, -1);
        const CPlateData* plate = s.plates.byId(id);
        for (const char* name : { "A1", "A2", "A3" }) {
            QCOMPARE(plate->well(at(name)).dilutionFactor(s.a1), 8.0);
            QCOMPARE(plate->well(at(name)).dilutionFactor(s.a2), 8.0);
        }
        // A response is measured in one well and is not passed on to its replicates, unlike the
        // dilution factor above.
        s.plates.setResponse(id, at("A1"), 5.0, s.a2);
        QCOMPARE(plate->well(at("A1")).response(s.a2), 5.0);
        QCOMPARE(plate->well(at("A2")).response(s.a2), 0.0);

        // Quadrant names: an empty one is ignored without a signal.
        QSignalSpy changed(&s.plates, &CTestDataManager::dataChanged);
        s.plates.setQuad2Name(id, QString());
        QCOMPARE(changed.size(), 0);
        s.plates.setQuad2Name(id, QStringLiteral("Q2"));
        QCOMPARE(plate->quad2Name(), QStringLiteral("Q2"));
        QCOMPARE(changed.size(), 1);

        // An outlier mark applies to one well and one analyte, so the replicate A2 stays unmarked.
        // Clearing the mark also removes the reason.
        s.plates.markOutliers(id, { ExcludedWell(s.a1, at("A1"), QStringLiteral("bubble")) });
        QVERIFY(plate->well(at("A1")).isOutlier(s.a1));
        QVERIFY(!plate->well(at("A2")).isOutlier(s.a1));
        QCOMPARE(plate->well(at("A1")).outlierReason(s.a1), QStringLiteral("bubble"));
        s.plates.clearOutliers(id, { ExcludedWell(s.a1, at("A1"), QStringLiteral("bubble")) });
        QVERIFY(!plate->well(at("A1")).isOutlier(s.a1));
        QVERIFY(plate->well(at("A1")).outlierReason(s.a1).isEmpty());
    }

    void bulkUpdateSpreadsToReplicates()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(id, { at("A1"), at("A2"), at("A3") }, CGroupData::Unknown, CReplicateData(3),
            QStringLiteral("U"));
        // Both entries concern the same set: A1 passes 2.0 to A2, and A2 passes 5.0 to A1. A3 was
        // not given a value and ends with the later one, 5.0. This differs from
        // spreadOverReplicates, where a whole set ends with the same value.
        PlateValueMaps values;
        values.setDilutionFactor(s.a1, at("A1"), 2.0);
        values.setDilutionFactor(s.a1, at("A2"), 5.0);
        values.setSampleId(at("A2"), QStringLiteral("  S-7 "));
        s.plates.bulkUpdate(id, values);
        const CPlateData* plate = s.plates.byId(id);
        // Each given well gets the value of the last other given well of its set; the rest the last given.
        QCOMPARE(plate->well(at("A1")).dilutionFactor(s.a1), 5.0);
        QCOMPARE(plate->well(at("A2")).dilutionFactor(s.a1), 2.0);
        QCOMPARE(plate->well(at("A3")).dilutionFactor(s.a1), 5.0);
        // The sample ID was given for A2 alone. It reaches A3 with its blanks cut off.
        QCOMPARE(plate->well(at("A3")).sampleId(), QStringLiteral("S-7"));
    }

    void removingAPlateUngroupsFirst()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        s.plates.groupWells(id, { at("A1") }, CGroupData::Control, CReplicateData(), QStringLiteral("C"));
        SignalLog* log = watchPlates(&s.plates, this);
        s.plates.removeById(id);
        // The groups are dissolved and announced while the plate still exists, so listeners can
        // still look it up. The signal for removing the plate itself comes after that.
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("groupRemoved(%1, C)").arg(id),
                QStringLiteral("groupMembersChanged(%1)").arg(id), QStringLiteral("dataChanged(%1)").arg(id),
                QStringLiteral("aboutToRemoveData(0)") }));
        QCOMPARE(s.plates.count(), 0);
        QVERIFY(s.plates.groupNames().isEmpty());
    }

    void cacheFitsOncePerKey()
    {
        Setup s(m_api);
        s.addStandardPlate(QStringLiteral("Std"));
        // The counter does not start at 0 for this test, as earlier tests have fitted curves too.
        // Each fit takes one ID from it.
        const int before = CurveFittingApi::curveIdCounter.loadRelaxed();
        const StandardCurve first = s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, s.a1);
        const StandardCurve again = s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, s.a1);
        QCOMPARE(again.curveId(), first.curveId());
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed() - before, 1);
        // Fit option and analyte are both part of the cache key, along with the group. Two more
        // keys give two more fits, three in total, and three entries in the cache.
        QVERIFY(s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FivePL, s.a1).curveId()
            != first.curveId());
        QVERIFY(s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, s.a2).curveId()
            != first.curveId());
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed() - before, 3);
        QCOMPARE(s.plates.curveCache().size(), 3);
    }

    // An edit refits only the curves whose standards it changed, each once, when they are asked for
    // again; every curve then equals a fresh fit of its plate.
    void editsRefitOnlyChangedStandards_data()
    {
        QTest::addColumn<PlateEdit>("edit");
        QTest::addColumn<QList<int>>("refitted"); // indexes into shownCurves
        // An empty list means that no curve may be fitted again. The edit gets the ID of the plate
        // with Std and that of the plate with Std2.
        auto row = [](const char* name, QList<int> refitted, PlateEdit edit) {
            QTest::newRow(name) << edit << refitted;
        };
        // Sample ID, dilution factor and outlier reason do not enter a fit, so changing them must
        // leave the cached curves alone.
        row("sample id", {},
            [](Setup& s, int p, int) { s.plates.setSampleId(p, at("A1"), QStringLiteral("x")); });
        row("dilution factor", {},
            [](Setup& s, int p, int) { s.plates.setDilutionFactor(p, at("A1"), 4.0, -1); });
        row("outlier reason", {},
            [](Setup& s, int p, int) { s.plates.setOutlierReason(p, at("A1"), QStringLiteral("r"), s.a1); });
        // Curves 0 and 2 are the two fits of the first analyte on this plate. Curve 1 belongs to
        // the second analyte and curve 3 to the other plate, so both stay.
        row("concentration of one analyte", { 0, 2 },
            [](Setup& s, int p, int) { s.plates.setExpectedConcentration(p, at("A1"), 900.0, s.a1); });
        row("concentration of every analyte", { 0, 1, 2 },
            [](Setup& s, int p, int) { s.plates.setExpectedConcentration(p, at("A1"), 900.0, -1); });
        row("response of one analyte", { 1 },
            [](Setup& s, int p, int) { s.plates.setResponse(p, at("B2"), 12345.0, s.a2); });
        // Writing the value that is already there counts as no change. What matters is whether the
        // data differ, not that a setter was called.
        row("the response a well has", {}, [](Setup& s, int p, int) {
            s.plates.setResponse(p, at("B2"), s.plates.byId(p)->well(at("B2")).response(s.a2), s.a2);
        });
        row("outlier flag", { 0, 2 },
            [](Setup& s, int p, int) { s.plates.setOutlier(p, at("C3"), true, s.a1); });
        row("a well in no group", {},
            [](Setup& s, int p, int) { s.plates.setExpectedConcentration(p, at("J20"), 5.0, -1); });
        // A new member changes the set of standards for every analyte and both fit options, so all
        // three curves of Std are affected, but not the one of Std2.
        row("a well joins the group", { 0, 1, 2 }, [](Setup& s, int p, int) {
            s.plates.groupWells(
                p, { at("A4") }, CGroupData::Standard, CReplicateData(), QStringLiteral("Std"));
        });
        row("the other plate", { 3 }, [](Setup& s, int, int other) {
            s.plates.setExpectedConcentration(other, at("A1"), 900.0, s.a1);
        });
        // The parameters apply to fitting as a whole, not to one plate, so this is the one row
        // that lists all four curves.
        row("new analysis parameters", { 0, 1, 2, 3 },
            [](Setup& s, int, int) { s.plates.onAnalysisParametersChanged(); });
    }

    void editsRefitOnlyChangedStandards()
    {
        QFETCH(PlateEdit, edit);
        QFETCH(QList<int>, refitted);
        Setup s(m_api);
        const int plate = s.addStandardPlate(QStringLiteral("Std"));
        const int other = s.addStandardPlate(QStringLiteral("Std2"));
        const QList<StandardCurveKey> keys = shownCurves(s);
        // Asking for the IDs also fills the cache. Without this pass every curve would be new
        // after the edit, and the comparison would say nothing.
        QStringList before;
        for (const StandardCurveKey& key : keys)
            before << curveOf(s, key).curveId();

        edit(s, plate, other);
        // Read after the edit but before any curve is asked for, so the count covers the fits made
        // on request. For the new parameters that is 4 refits plus 2 * 4 fresh fits, 12 in all,
        // and for the sample ID it is 8.
        const int fitsBefore = CurveFittingApi::curveIdCounter.loadRelaxed();
        // The first round triggers the refits. The second has to find them in the cache: a curve
        // fitted again there would raise the final count.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < keys.size(); ++i) {
                const StandardCurve cached = curveOf(s, keys.at(i));
                QCOMPARE(cached.curveId() != before.at(i), refitted.contains(i));
                // This curve is built from the plate directly and does not pass through the
                // manager. Comparing it with the cached one catches a curve that should have been
                // refitted but was kept.
                StandardCurve fresh(*s.plates.byId(s.plates.plateIdOfGroup(keys.at(i).groupName())),
                    keys.at(i).groupName(), CCurveFit::FitOption(keys.at(i).fitOption()),
                    keys.at(i).analyteId());
                fresh.fit(m_api);
                QCOMPARE(cached.pointWells(), fresh.pointWells());
                QCOMPARE(cached.concentrations(), fresh.concentrations());
                QCOMPARE(cached.parameters(), fresh.parameters());
                QCOMPARE(cached.lloq(), fresh.lloq());
                QCOMPARE(cached.outlierLocations(), fresh.outlierLocations());
                QCOMPARE(cached.outlierPoints(), fresh.outlierPoints());
            }
        }
        // The fresh fits above count too: one per curve and round.
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed() - fitsBefore,
            int(refitted.size()) + 2 * keys.size());
    }

    void editsRefitOnlyTheirPlate()
    {
        Setup s(m_api);
        const int p1 = s.addStandardPlate(QStringLiteral("Std1"));
        const int p2 = s.addStandardPlate(QStringLiteral("Std2"));
        const QString c1 = s.plates.standardCurve(QStringLiteral("Std1"), CCurveFit::FourPL, s.a1).curveId();
        const QString c2 = s.plates.standardCurve(QStringLiteral("Std2"), CCurveFit::FourPL, s.a1).curveId();
        // Holds the cache as it is now. The edits below change the manager's cache, not this copy.
        const CPlates::CurveCache snapshot = s.plates.curveCache();

        // The factor is no input of the fit, so the curve ID stays c1. The concentration set next
        // is one, and the ID has to change.
        s.plates.setDilutionFactor(p1, at("A1"), 3.0, -1);
        QCOMPARE(s.plates.standardCurve(QStringLiteral("Std1"), CCurveFit::FourPL, s.a1).curveId(), c1);

        s.plates.setExpectedConcentration(p1, at("A1"), 900.0, s.a1);
        const StandardCurve refitted
            = s.plates.standardCurve(QStringLiteral("Std1"), CCurveFit::FourPL, s.a1);
        QVERIFY(refitted.curveId() != c1);
        QCOMPARE(refitted.concentrations().first(), 900.0);
        // The curve on the second plate keeps its ID, so an edit does not empty the whole cache.
        QCOMPARE(s.plates.standardCurve(QStringLiteral("Std2"), CCurveFit::FourPL, s.a1).curveId(), c2);
        Q_UNUSED(p2)

        // The snapshot taken before the edit still holds the old curve; putting it back refits nothing.
        const int before = CurveFittingApi::curveIdCounter.loadRelaxed();
        // The restored cache is used as it stands. The plate still has 900.0 in A1, yet the old
        // curve c1 is returned without a fit, since setCurveCache does not compare the entries
        // with the wells.
        s.plates.setCurveCache(snapshot);
        QCOMPARE(s.plates.standardCurve(QStringLiteral("Std1"), CCurveFit::FourPL, s.a1).curveId(), c1);
        QCOMPARE(CurveFittingApi::curveIdCounter.loadRelaxed(), before);
    }

    void curveOfAGroupThatDoesNotExistYet()
    {
        Setup s(m_api);
        const int id = s.plates.addDefault();
        QTest::ignoreMessage(QtWarningMsg, "Attempt to generate curve for group that doesn't exist: Later");
        // A missing group gives an empty curve without wells or an ID, and the empty curve is
        // cached like any other.
        const StandardCurve empty = s.plates.standardCurve(QStringLiteral("Later"), CCurveFit::FourPL, s.a1);
        QVERIFY(empty.pointWells().isEmpty());
        QVERIFY(empty.curveId().isEmpty());
        // Cached: asking again logs nothing more.
        s.plates.standardCurve(QStringLiteral("Later"), CCurveFit::FourPL, s.a1);

        // Creating the group has to drop the empty curve from the cache. Otherwise the request
        // after it would keep returning a curve without points.
        s.plates.groupWells(
            id, standardWells(), CGroupData::Standard, standardLayout(), QStringLiteral("Later"));
        fillResponses(&s.plates, id, QStringLiteral("Later"), s.a1, rising);
        const StandardCurve built = s.plates.standardCurve(QStringLiteral("Later"), CCurveFit::FourPL, s.a1);
        QCOMPARE(built.pointWells().size(), 24);
        QVERIFY(!built.curveId().isEmpty());
    }

    void analysisParametersRefitEverything()
    {
        Setup s(m_api);
        const int id = s.addStandardPlate(QStringLiteral("Std"));
        const QString before
            = s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, s.a1).curveId();
        // The spy is set up after the plate is filled, so it counts the one signal sent for this
        // plate and none of those from building it.
        QSignalSpy changed(&s.plates, &CTestDataManager::dataChanged);
        s.plates.onAnalysisParametersChanged();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), id);
        QVERIFY(s.plates.standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, s.a1).curveId() != before);
    }

    void externalStandards()
    {
        // Both sources are declared before the target and so outlive it, which matters because the
        // target is handed pointers to their plate managers.
        Setup source(m_api);
        source.addStandardPlate(QStringLiteral("Std"));
        Setup again(m_api);
        again.addStandardPlate(QStringLiteral("Std"));

        Setup target(m_api);
        // This analyte's bead ID is missing from the map. An import has to cope with that and not
        // demand an entry for each analyte.
        const int extra = target.analytes.add(QStringLiteral("Unmapped"));
        target.analytes.setBeadId(extra, 99);
        // Bead 11 here reads the source's analyte of bead 12 (the falling one), bead 12 is not mapped.
        const QMap<int, int> map { { 11, source.a2 } };
        const QString first
            = target.plates.importExternalStandard(QStringLiteral("Std"), &source.plates, map);
        QCOMPARE(first, QStringLiteral("Ext: Std"));
        // The import renames the group in the source itself, so the source manager is changed by
        // it as well.
        QCOMPARE(source.plates.groupNames(), QStringList { first });
        // The second source holds a group of the same name. The import has to find another name
        // for it, because both standards now live side by side in the target.
        const QString second
            = target.plates.importExternalStandard(QStringLiteral("Std"), &again.plates, map);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(target.plates.standardGroupNames(), (QStringList { first, second }));
        QCOMPARE(target.plates.allGroupNames(), (QStringList { first, second }));

        const StandardCurve mapped = target.plates.standardCurve(first, CCurveFit::FourPL, target.a1);
        QCOMPARE(mapped.pointWells().size(), 24);
        // The target's first analyte now shows the falling responses of the source's second one,
        // so the curve counts as competitive. With the source's first analyte it would rise.
        QVERIFY(mapped.isCompetitive());
        const StandardCurve unmapped = target.plates.standardCurve(first, CCurveFit::FourPL, target.a2);
        // An analyte without an entry in the map gets responses of 0 and no fit, which is why its
        // curve has no ID.
        for (double response : unmapped.responses())
            QCOMPARE(response, 0.0);
        QVERIFY(unmapped.curveId().isEmpty());

        // The result itself is not checked. The call adds the curve of the second standard to the
        // cache, which then holds three: two analytes of the first standard and one of the second.
        const SuitabilityTesting similarity
            = target.plates.assessCurvesSimilarity(StandardCurveKey(first, CCurveFit::FourPL, target.a1),
                StandardCurveKey(second, CCurveFit::FourPL, target.a1));
        Q_UNUSED(similarity)
        QCOMPARE(target.plates.curveCache().size(), 3);
    }

    void externalStandardWhoseRenameIsRefused()
    {
        Setup source(m_api);
        const int id = source.addStandardPlate(QStringLiteral("Std"));
        // The source already uses the name the import would give its group.
        source.plates.groupWells(
            id, { at("P24") }, CGroupData::Control, CReplicateData(), QStringLiteral("Ext: Std"));
        Setup target(m_api);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be renamed")));
        // The group has to be renamed in the source before the target takes it over. When the
        // source refuses, the import returns an empty name and the target keeps neither a group
        // nor an external standard.
        QVERIFY(target.plates.importExternalStandard(QStringLiteral("Std"), &source.plates, {}).isEmpty());
        QVERIFY(target.plates.allGroupNames().isEmpty());
        QVERIFY(target.plates.externalStandards().isEmpty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no group Missing")));
        QVERIFY(
            target.plates.importExternalStandard(QStringLiteral("Missing"), &source.plates, {}).isEmpty());
    }

    // Values given to many wells at once land as the one-well setters would leave them, one call
    // after another: each replicate set ends with the value of its last listed well.
    void spreadOverReplicatesMatchesOneWellAtATime_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QStringList>("given");
        // An entry such as A1:5 gives well A1 the replicate number 5, so there is a set of four
        // wells, one of two and one of three. The C wells are in no set.
        const QStringList sets { "A1:5", "A2:5", "A3:5", "A4:5", "B1:6", "B2:6", "D1:7", "D2:7", "D3:7" };
        // The last entry of a set wins for all its members. Here A2=3 comes last, so A1 to A4 all
        // end with 3, including A4, which was not listed.
        QTest::newRow("one set, values differ") << sets << QStringList { "A1=1", "A3=2", "A2=3" };
        // Sets do not affect each other however their entries are mixed: the A wells end with 5
        // and the B wells with 4.
        QTest::newRow("sets interleaved") << sets << QStringList { "A1=1", "B1=2", "A4=3", "B2=4", "A2=5" };
        // Number 0 does not join wells together. C1 ends with its own later value, 6, and C2 with
        // 5.
        QTest::newRow("wells of no set keep their own") << sets << QStringList { "C1=4", "C2=5", "C1=6" };
        QTest::newRow("a well given twice") << sets << QStringList { "A1=1", "B1=2", "A1=3", "C5=8" };
        QTest::newRow("members not listed") << sets << QStringList { "D1=7", "C3=1" };
        QTest::newRow("nothing given") << sets << QStringList {};
    }

    void spreadOverReplicatesMatchesOneWellAtATime()
    {
        QFETCH(QStringList, sets);
        QFETCH(QStringList, given);
        Setup oneByOne(m_api);
        Setup atOnce(m_api);
        for (Setup* s : { &oneByOne, &atOnce }) {
            const int id = s->plates.addDefault();
            for (const QString& entry : sets) {
                const QStringList parts = entry.split(QLatin1Char(':'));
                s->plates.setReplicateGroup(id, CWellLocation(parts.at(0)), parts.at(1).toInt());
            }
        }
        const int first = oneByOne.plates.idAt(0);
        // The two lists run in parallel: a well and its value have the same position, and
        // spreadOverReplicates answers with such positions.
        QList<CWellLocation> wells;
        QList<double> values;
        for (const QString& entry : given) {
            const QStringList parts = entry.split(QLatin1Char('='));
            wells.append(CWellLocation(parts.at(0)));
            values.append(parts.at(1).toDouble());
            oneByOne.plates.setExpectedConcentration(first, wells.last(), values.last(), oneByOne.a1);
        }
        CPlateData* plate = atOnce.plates.editableAt(0);
        // Maps each well reached to the position of the entry whose value it gets. In the first
        // row A1 to A4 all map to 2, the position of A2=3.
        const QHash<CWellLocation, qsizetype> reached = plate->spreadOverReplicates(wells);
        // A hash has no fixed order, but each well occurs in it once, so the order of these writes
        // has no effect.
        for (auto it = reached.cbegin(); it != reached.cend(); ++it)
            plate->setExpectedConcentration(it.key(), values.at(it.value()), atOnce.a1);

        const CPlateData* expected = oneByOne.plates.at(0);
        // Goes through the whole plate, so a value that lands in a well outside the sets would be
        // found too.
        for (const CWellLocation& well : expected->wellLocations()) {
            QCOMPARE(
                plate->well(well).expectedConcentrations(), expected->well(well).expectedConcentrations());
            QCOMPARE(plate->well(well).replicateGroup(), expected->well(well).replicateGroup());
        }
    }

    // A stored group comes back with its members and the numbers the file gives, as grouping with
    // one well a set and then numbering would leave it, but without values for every analyte.
    void groupingStoredWells()
    {
        Setup grouped(m_api);
        Setup stored(m_api);
        const QList<CWellLocation> wells { at("A1"), at("B1"), at("C1") };
        // These belong to the wells by position: A1 and B1 form set 4, and C1 is alone in set 9.
        const QList<int> numbers { 4, 4, 9 };
        for (Setup* s : { &grouped, &stored }) {
            const int id = s->plates.addDefault();
            // The second plate already uses the name G, so both ways of grouping have to arrive at
            // the same changed name.
            const int other = s->plates.addDefault();
            s->plates.groupWells(
                other, { at("A1") }, CGroupData::Control, CReplicateData(), QStringLiteral("G"));
            // C1 starts out in another group and has to be taken from it. D1 stays behind, so the
            // old group lives on and must not be reported as removed.
            s->plates.groupWells(
                id, { at("C1"), at("D1") }, CGroupData::Unknown, CReplicateData(), QStringLiteral("Old"));
            s->plates.setSampleId(id, at("B1"), QStringLiteral("S-1"));
            s->plates.setExpectedConcentration(id, at("B1"), 50.0, s->a1);
        }
        // This ID is used for both managers. The test relies on them handing out the same IDs for
        // the same calls.
        const int id = grouped.plates.idAt(0);
        SignalLog* groupedLog = watchPlates(&grouped.plates, this);
        SignalLog* storedLog = watchPlates(&stored.plates, this);
        // One well per set gives each of the three wells a number of its own first. The loop after
        // it replaces these with the numbers from the list, one call a well.
        const QString groupedName = grouped.plates.groupWells(
            id, wells, CGroupData::Standard, CReplicateData(1, 0, 0.0, 1, 1.0, false), QStringLiteral("G"));
        for (int i = 0; i < wells.size(); ++i)
            grouped.plates.setReplicateGroup(id, wells.at(i), numbers.at(i));
        const QString storedName
            = stored.plates.groupStoredWells(id, wells, numbers, CGroupData::Standard, QStringLiteral("G"));

        QCOMPARE(storedName, groupedName);
        QCOMPARE(stored.plates.groupNames(), grouped.plates.groupNames());
        QStringList groupedSignals = groupedLog->take();
        groupedSignals.removeAll(QStringLiteral("dataChanged(%1)").arg(id)); // one a renumbered well
        QStringList storedSignals = storedLog->take();
        storedSignals.removeAll(QStringLiteral("dataChanged(%1)").arg(id));
        QCOMPARE(storedSignals, groupedSignals);
        const CPlateData* expected = grouped.plates.at(0);
        const CPlateData* plate = stored.plates.at(0);
        for (const CWellLocation& well : expected->wellLocations()) {
            QCOMPARE(plate->well(well).group(), expected->well(well).group());
            QCOMPARE(plate->well(well).replicateGroup(), expected->well(well).replicateGroup());
            QCOMPARE(plate->well(well).sampleId(), expected->well(well).sampleId());
            // Comparing the replicate wells also covers the index behind them. Equal numbers alone
            // would not show that A1 and B1 find each other.
            QCOMPARE(plate->replicateWells(well), expected->replicateWells(well));
        }
        // The values a file holds come with it; grouping leaves them alone.
        QCOMPARE(plate->well(at("B1")).expectedConcentration(stored.a1), 50.0);
        // The map is empty and does not hold zeros: for a stored group no concentration is made
        // up.
        QCOMPARE(plate->well(at("A1")).expectedConcentrations(), (QMap<int, double> {}));
        // The ordinary way writes the layout's series into the wells. Its top concentration is
        // 0.0, so the 50.0 entered before is overwritten with 0.
        QCOMPARE(expected->well(at("B1")).expectedConcentration(grouped.a1), 0.0);
    }
};

// The moc output included after this line belongs to the class above, which has its Q_OBJECT macro
// in a source file.
QTEST_MAIN(TestCPlates)
#include "tst_cplates.moc"
