/*
 * Runs undoable plate edits through executeCommand() and compares plates, experiments, undo stack
 * and audit trail after the edit, after its undo and sometimes after a redo. init() builds a new
 * CTest with two analytes and one plate before each test and each data row, so ids, entries and
 * undo steps don't carry over. Starting wells are written straight through the plate manager or
 * the fixture's helpers, not as commands, so entry 0 of the trail belongs to the command under
 * test. Signal spies are attached after the edit where just the signals of the undo are to be
 * counted.
 */
#include "CommandFixture.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "QGroupWellsCommand.h"
#include "QRemovePlateCommand.h"
#include "QRenameGroupCommand.h"
#include "QRenameQuadrantCommand.h"
#include "QRenumberWellsCommand.h"
#include "QResetWellsCommand.h"
#include "QSelectOutliersCommand.h"
#include "QSetDilutionFactorCommand.h"
#include "QSetExpectedConcentrationCommand.h"
#include "QSetOutlierReasonCommand.h"
#include "QSetSampleIdCommand.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace CommandFixture;

class tst_PlateCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first init(). Objects that belong to a single test have
    // to be made in init() instead, or edits would carry over.
    void initTestCase() { startUpLikeTheProgram(); }
    void init();
    // Qt Test calls this after each test and each data row, also when a failed check has left the
    // test early. Pointers taken from m_test must not be kept beyond it.
    void cleanup() { m_test.reset(); }

    void auditEntryPerTopLevelRedo();
    void childrenOfPlainParentAuditEach();
    void childrenOfAuditableParentAuditOnce();
    void undoRestoresPlatesIdsAndCounter();
    void undoRestoresGroupRegistryAndCache();
    void groupingThatEmptiesAGroupComesBackWithItsCurves();
    void undoOfGroupCreationAnnouncesTheCreatedName_data();
    void undoOfGroupCreationAnnouncesTheCreatedName();
    void clearWellsRestoresCurvesAndAnnouncesGroups();
    void plateRemovalUndoRestoresCurves();
    void renameGroupChecks_data();
    void renameGroupChecks();
    void renameQuadrantChecks_data();
    void renameQuadrantChecks();
    void outlierReasonLength_data();
    void outlierReasonLength();
    void outlierReasonOfEveryAnalyteUndoesEachReason();
    void outlierSelectionTextAndUndo();
    void outlierSelectionOfEveryAnalyteKeepsEachAnalytesFlag();
    void sampleIdLineBreaks_data();
    void sampleIdLineBreaks();
    void valueEditsGiveEachReplicateItsOwnValueBack_data();
    void valueEditsGiveEachReplicateItsOwnValueBack();
    void valueEditOfEveryAnalyteIsUndoneForAnalytesTheWellDidNotHave();
    void renumberUndo();
    void compositeEditFitsEachChangedCurveOnce_data();
    void compositeEditFitsEachChangedCurveOnce();

private:
    // The three getters are const but hand out objects that can be changed; the tests use this to
    // prepare wells without a command. They need m_test to be set, so they work only between
    // init() and cleanup().
    CPlates* plates() const { return m_test->plates(); }
    CExperiments* experiments() const { return m_test->experiments(); }
    QAuditTrail* trail() const { return m_test->auditTrail(); }
    // An experiment with one curve on the group, pairing three sample groups.
    int experimentOn(const QString& standard);

    // Held as a shared pointer because commands such as QGroupWellsCommand and QResetWellsCommand
    // take the shared pointer itself, not just the plates.
    QSharedPointer<CTest> m_test;
    int m_plate = -1;
    // The id of IL-6 once init() has run. Passed to a command, the starting value -1 would mean
    // every analyte, not "none".
    int m_analyte = -1;
};

void tst_PlateCommands::init()
{
    m_test = newTest();
    m_analyte = m_test->analytes()->add(QStringLiteral("IL-6"));
    // No member keeps this id. Tests find it at position 1 of the analyte list, so TNF has to stay
    // the second analyte added.
    m_test->analytes()->add(QStringLiteral("TNF"));
    m_plate = plates()->add(QStringLiteral("Plate A"));
}

// Returns the experiment's id. The curve on the given group sits at index 1, between two others,
// so a curve that comes back at the end of the list instead of in its old place is noticed.
int tst_PlateCommands::experimentOn(const QString& standard)
{
    const int id = experiments()->add(QStringLiteral("Exp"));
    // The three curves differ in fit number (0, 1 and 6) and colour, so a comparison of curve 1
    // fails if a neighbour's settings turn up in its place.
    experiments()->appendCurve(id, QStringLiteral("Other"), { { m_analyte, 0 } }, QColor(Qt::blue), false);
    experiments()->appendCurve(id, standard, { { m_analyte, 1 } }, QColor(Qt::red), false);
    experiments()->appendCurve(id, QStringLiteral("Other"), { { m_analyte, 6 } }, QColor(Qt::green), false);
    // Adds U1, U2 and U3 to curve 1, coloured (10, 20, 30), (20, 20, 30) and (30, 20, 30). With
    // three different colours, a mixed-up order shows as well as a lost entry.
    for (int i = 1; i <= 3; ++i)
        experiments()->addSampleGroup(id, 1, QStringLiteral("U%1").arg(i), QColor(10 * i, 20, 30));
    return id;
}

// The trail follows the undo stack: an undo takes the entry away rather than adding one about the
// undo, and a redo writes it again. The count therefore goes 1, 0, 1.
void tst_PlateCommands::auditEntryPerTopLevelRedo()
{
    // wells() takes first row, last row, first column and last column, counted from zero and
    // inclusive: (0, 1, 0, 0) gives A1 and B1.
    group(*m_test, m_plate, wells(0, 1, 0, 0), CGroupData::Unknown, QStringLiteral("U"));
    QVERIFY(m_test->executeCommand(new QRenumberWellsCommand(m_plate, plates())));
    QCOMPARE(trail()->count(), 1);
    const AuditTrailEntry entry = trail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Plate A"));
    QCOMPARE(entry.description(), QStringLiteral("Renumber Replicates"));
    // The old value of a renumbering is recorded as three dashes, not left empty.
    QCOMPARE(entry.before().toString(), QStringLiteral("---"));
    m_test->undoStack()->undo();
    QCOMPARE(trail()->count(), 0);
    m_test->undoStack()->redo();
    QCOMPARE(trail()->count(), 1);
}

// A composite that isn't auditable itself writes no entry, so each child writes its own.
// QUndoCommand redoes children in the order they were attached, which puts A1 in entry 0 and C1 in
// entry 2.
void tst_PlateCommands::childrenOfPlainParentAuditEach()
{
    // The commands made in the loop attach themselves through their parent argument and are owned
    // by this composite, so they are neither kept nor deleted here.
    QUndoCommand* parent = Commands::compositeEdit(QStringLiteral("Modify Outliers"));
    for (int row = 0; row < 3; ++row)
        new QSelectOutliersCommand(m_plate, { { CWellLocation(row, 0), true } }, plates(), m_analyte, parent);
    QVERIFY(m_test->executeCommand(parent));
    QCOMPARE(trail()->count(), 3);
    QCOMPARE(trail()->entry(0).after().toString(), QStringLiteral("A1=true"));
    QCOMPARE(trail()->entry(2).after().toString(), QStringLiteral("C1=true"));
    m_test->undoStack()->undo();
    QCOMPARE(trail()->count(), 0);
    // B1 belongs to the middle child, so this fails if the undo reaches only the first or the last
    // one.
    QVERIFY(!plates()->byId(m_plate)->well(CWellLocation(1, 0)).isOutlier(m_analyte));
}

// Here the parent is auditable, so it alone writes an entry, while the edits of its children still
// take effect and are undone with it. The parent changes C1, the children A1 and B1.
void tst_PlateCommands::childrenOfAuditableParentAuditOnce()
{
    auto* parent = new QSetSampleIdCommand(m_plate, QStringLiteral("s0"), CWellLocation(2, 0), plates());
    new QSetSampleIdCommand(m_plate, QStringLiteral("s1"), CWellLocation(0, 0), plates(), parent);
    new QSetSampleIdCommand(m_plate, QStringLiteral("s2"), CWellLocation(1, 0), plates(), parent);
    QVERIFY(m_test->executeCommand(parent));
    // Comparing the whole list checks the count and the author at once: one entry, and it names
    // C1, the parent's well.
    QCOMPARE(auditDescriptions(*m_test), QStringList { QStringLiteral("Change Sample ID C1") });
    QCOMPARE(plates()->byId(m_plate)->well(CWellLocation(1, 0)).sampleId(), QStringLiteral("s2"));
    m_test->undoStack()->undo();
    QCOMPARE(trail()->count(), 0);
    QCOMPARE(plates()->byId(m_plate)->well(CWellLocation(1, 0)).sampleId(), QString());
}

// Removes the middle one of three plates, so that the undo has to restore its position as well as
// its id. Removing the last plate would not show a plate that was merely appended again.
void tst_PlateCommands::undoRestoresPlatesIdsAndCounter()
{
    const int second = plates()->add(QStringLiteral("Plate B"));
    plates()->add(QStringLiteral("Plate C"));
    const QList<int> ids = plates()->ids();
    QVERIFY(m_test->executeCommand(new QRemovePlateCommand(second, plates())));
    QCOMPARE(plates()->count(), 2);
    // Attached after the removal, so it records just what the undo announces.
    QSignalSpy added(plates(), &CTestDataManager::dataAdded);
    m_test->undoStack()->undo();
    QCOMPARE(plates()->ids(), ids);
    QCOMPARE(plates()->names(), (QStringList { "Plate A", "Plate B", "Plate C" }));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), 1);
    // The counter came back too: the next plate gets the id it would have had without the command.
    QCOMPARE(plates()->add(QStringLiteral("Plate D")), ids.last() + 1);
}

// Checks that undo brings back the group registry and the curve cache, not only the wells. Each
// fit gives its curve a new id, so equal ids mean that the same fit was used again.
void tst_PlateCommands::undoRestoresGroupRegistryAndCache()
{
    const QString standard = standardGroup(*m_test, m_plate, m_analyte);
    group(*m_test, m_plate, wells(0, 1, 5, 5), CGroupData::Unknown, QStringLiteral("U1"));
    // Asking for the curve fits it and fills the cache. Without this request the undo would have
    // no earlier curve to give back.
    const StandardCurve before = plates()->standardCurve(standard, CCurveFit::FourPL, m_analyte);
    // An empty id here would make the comparisons of ids further down meaningless.
    QVERIFY(!before.curveId().isEmpty());
    const QList<CGroupData> groups = plates()->groups();
    const QList<int> registryIds = plates()->plateGroupRegistry()->ids();

    // Moves a standard well into a new control group, which refits the standard curve.
    QVERIFY(m_test->executeCommand(new QGroupWellsCommand(m_plate, QStringLiteral("Ctl"), CGroupData::Control,
        { CWellLocation(7, 2) }, CReplicateData(0, 0, 0.0, 1, 1.0, false), m_test)));
    QVERIFY(plates()->groupNames().contains(QStringLiteral("Ctl")));
    QVERIFY(plates()->standardCurve(standard, CCurveFit::FourPL, m_analyte).curveId() != before.curveId());

    m_test->undoStack()->undo();
    QCOMPARE(plates()->groups(), groups);
    // Equal groups don't prove equal ids: a group made anew under a fresh id could still look the
    // same. The registry is therefore compared too.
    QCOMPARE(plates()->plateGroupRegistry()->ids(), registryIds);
    // The fitted curve of before is used again, not refitted.
    QCOMPARE(plates()->standardCurve(standard, CCurveFit::FourPL, m_analyte).curveId(), before.curveId());
}

// Taking all wells of a group ends the group, and with it the experiment curve that uses it as
// standard. The undo has to bring back both, the curve with its sample groups, colours, fit map
// and position.
void tst_PlateCommands::groupingThatEmptiesAGroupComesBackWithItsCurves()
{
    const QString standard
        = group(*m_test, m_plate, wells(0, 2, 0, 0), CGroupData::Standard, QStringLiteral("S"));
    const int experiment = experimentOn(standard);
    // A copy, since the command changes the experiment and a pointer would show the changed state
    // on both sides of the later comparisons.
    const CExperimentData before = *experiments()->byId(experiment);

    // The new group takes A1 to C1, which are all the wells of S, so the experiment drops from
    // three curves to two.
    QVERIFY(m_test->executeCommand(new QGroupWellsCommand(m_plate, QStringLiteral("Moved"),
        CGroupData::Unknown, wells(0, 2, 0, 0), CReplicateData(0, 0, 0.0, 1, 1.0, false), m_test)));
    QCOMPARE(experiments()->byId(experiment)->curveCount(), 2);

    QSignalSpy added(plates(), &CPlates::groupAdded);
    QSignalSpy removed(plates(), &CPlates::groupRemoved);
    m_test->undoStack()->undo();
    QCOMPARE(added.count(), 1);
    // The second argument differs between the two signals: groupAdded carries the whole group,
    // groupRemoved just the name.
    QCOMPARE(added.at(0).at(1).value<CGroupData>().name(), standard);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("Moved"));

    const CExperimentData after = *experiments()->byId(experiment);
    QCOMPARE(after.curveCount(), 3);
    // Index 1 is where experimentOn() put the curve. The checks after this one rely on that
    // position.
    QCOMPARE(after.curves().at(1).standardName(), standard);
    QCOMPARE(after.curves().at(1).fitMap(), before.curves().at(1).fitMap());
    QCOMPARE(after.curveColor(1), before.curveColor(1));
    QCOMPARE(after.sampleGroups(1), before.sampleGroups(1));
    QCOMPARE(after.sampleGroupColors(1), before.sampleGroupColors(1));

    // A second round records afresh and gives the same state again.
    m_test->undoStack()->redo();
    QCOMPARE(experiments()->byId(experiment)->curveCount(), 2);
    m_test->undoStack()->undo();
    QCOMPARE(experiments()->byId(experiment)->sampleGroups(1), before.sampleGroups(1));
}

// The first column is the name passed to the command, the second the name the group really gets.
void tst_PlateCommands::undoOfGroupCreationAnnouncesTheCreatedName_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("created");
    QTest::newRow("given name") << "Mine"
                                << "Mine";
    // An empty name is replaced by one made from the group's type and a number.
    QTest::newRow("empty name gets the default") << ""
                                                 << "Unknown Group 1";
    // Group names are unique across plates, not just within one. "Elsewhere" is in use on Plate B,
    // so the new group becomes "Elsewhere 1".
    QTest::newRow("name of a group on another plate") << "Elsewhere"
                                                      << "Elsewhere 1";
}

// The undo must name the group that was created, not the one that was asked for. In the third row,
// a listener told "Elsewhere" would drop the group of the other plate.
void tst_PlateCommands::undoOfGroupCreationAnnouncesTheCreatedName()
{
    QFETCH(QString, asked);
    QFETCH(QString, created);
    // Plate B gets its group in all three rows, although just the third needs the clash, so the
    // last check of the test holds for each row.
    const int other = plates()->add(QStringLiteral("Plate B"));
    group(*m_test, other, wells(0, 0, 0, 0), CGroupData::Unknown, QStringLiteral("Elsewhere"));

    QVERIFY(m_test->executeCommand(new QGroupWellsCommand(m_plate, asked, CGroupData::Unknown,
        wells(0, 1, 3, 3), CReplicateData(0, 0, 0.0, 1, 1.0, false), m_test)));
    QVERIFY(plates()->groupNames().contains(created));
    // The trail keeps the name as it was asked for. With an empty name the entry's new value is
    // empty, while the group is called "Unknown Group 1".
    QCOMPARE(trail()->entry(0).after().toString(), asked);

    QSignalSpy removed(plates(), &CPlates::groupRemoved);
    m_test->undoStack()->undo();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), m_plate);
    QCOMPARE(removed.at(0).at(1).toString(), created);
    QVERIFY(plates()->groupNames().contains(QStringLiteral("Elsewhere")));
}

// Clearing the wells of a standard group removes the group and its curve. Besides the restored
// state, this test fixes the order in which the undo announces it.
void tst_PlateCommands::clearWellsRestoresCurvesAndAnnouncesGroups()
{
    const QString standard
        = group(*m_test, m_plate, wells(0, 2, 0, 0), CGroupData::Standard, QStringLiteral("S"));
    const int experiment = experimentOn(standard);
    const QList<ExperimentCurve> curves = experiments()->byId(experiment)->curves();

    auto* command = new QResetWellsCommand(m_plate, wells(0, 2, 0, 0), m_test);
    // Read before the command has run: the text comes from the wells given to the constructor,
    // here rows 0 to 2 of column 0.
    QCOMPARE(command->auditDescription(), QStringLiteral("Clear Wells A1, B1, C1"));
    QVERIFY(m_test->executeCommand(command));
    QVERIFY(!plates()->groupNames().contains(standard));

    // Four handlers write to one list, because separate signal spies would count the signals but
    // not show their order relative to each other.
    QStringList order;
    connect(plates(), &CPlates::groupAdded, this, [&] { order << QStringLiteral("groupAdded"); });
    connect(plates(), &CPlates::groupMembersChanged, this,
        [&] { order << QStringLiteral("groupMembersChanged"); });
    connect(plates(), &CTestDataManager::dataChanged, this, [&] { order << QStringLiteral("dataChanged"); });
    connect(
        experiments(), &CExperiments::curveInserted, this, [&] { order << QStringLiteral("curveInserted"); });
    m_test->undoStack()->undo();
    // The plates report before the experiments, so whoever handles curveInserted can already look
    // up the group that the curve names. Only the first four signals are compared; later ones may
    // follow in any order.
    QCOMPARE(order.mid(0, 4),
        (QStringList { "groupAdded", "groupMembersChanged", "dataChanged", "curveInserted" }));
    const QList<ExperimentCurve> after = experiments()->byId(experiment)->curves();
    // A failed QCOMPARE leaves the test, so the loop below doesn't index past the end of a shorter
    // list.
    QCOMPARE(after.size(), curves.size());
    for (int i = 0; i < curves.size(); ++i) {
        QCOMPARE(after.at(i).standardName(), curves.at(i).standardName());
        QCOMPARE(after.at(i).sampleGroups(), curves.at(i).sampleGroups());
    }
}

// Goes through Commands::removePlate(), and the removal reaches into the experiments: the curve on
// the plate's standard group disappears with the plate and has to return at index 1.
void tst_PlateCommands::plateRemovalUndoRestoresCurves()
{
    const QString standard
        = group(*m_test, m_plate, wells(0, 2, 0, 0), CGroupData::Standard, QStringLiteral("S"));
    const int experiment = experimentOn(standard);
    const CExperimentData before = *experiments()->byId(experiment);
    QVERIFY(m_test->executeCommand(Commands::removePlate(m_plate, plates())));
    QCOMPARE(experiments()->byId(experiment)->curveCount(), 2);
    m_test->undoStack()->undo();
    const CExperimentData after = *experiments()->byId(experiment);
    QCOMPARE(after.curveCount(), 3);
    QCOMPARE(after.curves().at(1).standardName(), standard);
    QCOMPARE(after.curves().at(1).fitMap(), before.curves().at(1).fitMap());
    QCOMPARE(after.sampleGroups(1), before.sampleGroups(1));
    QCOMPARE(after.sampleGroupColors(1), before.sampleGroupColors(1));
    // The group must belong to the same plate id as before, since other data refers to plates by
    // id.
    QCOMPARE(plates()->plateIdOfGroup(standard), m_plate);
}

// A new name must be free, not empty and at most 100 characters long.
void tst_PlateCommands::renameGroupChecks_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("free name") << "Renamed" << true;
    // Names are compared with case: "u2" is free although "U2" exists.
    QTest::newRow("other letter case") << "u2" << true;
    QTest::newRow("taken by another group") << "U2" << false;
    QTest::newRow("empty") << "" << false;
    // This row and the next stand on both sides of the limit: 101 characters are refused, 100 are
    // accepted.
    QTest::newRow("101 characters") << QString(101, QLatin1Char('x')) << false;
    QTest::newRow("100 characters") << QString(100, QLatin1Char('x')) << true;
}

// A refused command must leave no trace: executeCommand() returns false, and neither the trail nor
// the undo stack grows, so the user never finds an undo step that does nothing.
void tst_PlateCommands::renameGroupChecks()
{
    QFETCH(QString, newName);
    QFETCH(bool, accepted);
    group(*m_test, m_plate, wells(0, 0, 0, 0), CGroupData::Unknown, QStringLiteral("U1"));
    group(*m_test, m_plate, wells(1, 1, 0, 0), CGroupData::Unknown, QStringLiteral("U2"));
    QCOMPARE(
        m_test->executeCommand(new QRenameGroupCommand(m_plate, QStringLiteral("U1"), newName, plates())),
        accepted);
    QCOMPARE(trail()->count(), accepted ? 1 : 0);
    QCOMPARE(m_test->undoStack()->count(), accepted ? 1 : 0);
    // Refused rows end here, as they have no entry 0 to read and nothing to undo.
    if (!accepted)
        return;
    QCOMPARE(trail()->entry(0).before().toString(), QStringLiteral("U1"));
    QCOMPARE(trail()->entry(0).after().toString(), newName);
    m_test->undoStack()->undo();
    QVERIFY(plates()->groupNames().contains(QStringLiteral("U1")));
}

// The new name must not be empty or equal to another quadrant's name, again compared with case, so
// "q4" passes beside "Q4".
void tst_PlateCommands::renameQuadrantChecks_data()
{
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("free name") << 2 << "Serum" << true;
    QTest::newRow("name of quadrant 4") << 2 << "Q4" << false;
    QTest::newRow("other letter case") << 2 << "q4" << true;
    QTest::newRow("empty name") << 2 << "" << false;
    // "Serum" is accepted in the first row, so the refusal here can come only from the quadrant
    // number.
    QTest::newRow("quadrant 5") << 5 << "Serum" << false;
}

void tst_PlateCommands::renameQuadrantChecks()
{
    QFETCH(int, quadrant);
    QFETCH(QString, newName);
    QFETCH(bool, accepted);
    // Quadrant 2 is the one renamed and needs an old name to return to; quadrant 4 supplies the
    // name that clashes.
    plates()->setQuad2Name(m_plate, QStringLiteral("Q2"));
    plates()->setQuad4Name(m_plate, QStringLiteral("Q4"));
    QCOMPARE(
        m_test->executeCommand(new QRenameQuadrantCommand(m_plate, plates(), quadrant, newName)), accepted);
    QCOMPARE(trail()->count(), accepted ? 1 : 0);
    if (!accepted)
        return;
    // Reads quadrant 2 directly because the accepted rows all use it. An accepted row for another
    // quadrant would need that quadrant's getter.
    QCOMPARE(plates()->byId(m_plate)->quad2Name(), newName);
    m_test->undoStack()->undo();
    QCOMPARE(plates()->byId(m_plate)->quad2Name(), QStringLiteral("Q2"));
    QCOMPARE(trail()->count(), 0);
}

// The longest accepted reason has 100 characters; the rows test that length and the next one.
void tst_PlateCommands::outlierReasonLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("100") << 100 << true;
    QTest::newRow("101") << 101 << false;
}

void tst_PlateCommands::outlierReasonLength()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    const QString reason(length, QLatin1Char('r'));
    QCOMPARE(m_test->executeCommand(
                 new QSetOutlierReasonCommand(m_plate, CWellLocation(0, 0), reason, plates(), m_analyte)),
        accepted);
    QCOMPARE(trail()->count(), accepted ? 1 : 0);
    // A reason that is too long is refused as a whole, not cut to 100 characters: the well's
    // reason stays empty.
    QCOMPARE(plates()->byId(m_plate)->well(CWellLocation(0, 0)).outlierReason(m_analyte),
        accepted ? reason : QString());
}

// With -1 as analyte one command writes the same reason for each analyte, but its undo has to give
// back a different one to each.
void tst_PlateCommands::outlierReasonOfEveryAnalyteUndoesEachReason()
{
    const int second = m_test->analytes()->ids().at(1);
    const CWellLocation a1(0, 0);
    // The response is set with -1 too, so that the well holds data for both analytes before their
    // reasons are set.
    plates()->setResponse(m_plate, a1, 10.0, -1);
    // Two different reasons on purpose: a command that remembered one old value per well would put
    // "first" or "second" on both analytes.
    plates()->setOutlierReason(m_plate, a1, QStringLiteral("first"), m_analyte);
    plates()->setOutlierReason(m_plate, a1, QStringLiteral("second"), second);
    QVERIFY(m_test->executeCommand(
        new QSetOutlierReasonCommand(m_plate, a1, QStringLiteral("both"), plates(), -1)));
    QCOMPARE(plates()->byId(m_plate)->well(a1).outlierReason(second), QStringLiteral("both"));
    m_test->undoStack()->undo();
    QCOMPARE(plates()->byId(m_plate)->well(a1).outlierReason(m_analyte), QStringLiteral("first"));
    QCOMPARE(plates()->byId(m_plate)->well(a1).outlierReason(second), QStringLiteral("second"));
}

// One command sets two flags and clears a third. Clearing a flag also drops its reason, so the
// undo has to restore the flag of B1 together with "bubble".
void tst_PlateCommands::outlierSelectionTextAndUndo()
{
    const CWellLocation b1(1, 0);
    plates()->setOutlier(m_plate, b1, true, m_analyte);
    plates()->setOutlierReason(m_plate, b1, QStringLiteral("bubble"), m_analyte);
    // A2 is listed before A1, but the map sorts by location, so the audit texts below start with
    // A1.
    const QMap<CWellLocation, bool> selection { { CWellLocation(0, 1), true }, { CWellLocation(0, 0), true },
        { b1, false } };
    QVERIFY(m_test->executeCommand(new QSelectOutliersCommand(m_plate, selection, plates(), m_analyte)));
    QCOMPARE(trail()->entry(0).after().toString(), QStringLiteral("A1=true, A2=true, B1=false"));
    QCOMPARE(trail()->entry(0).before().toString(), QStringLiteral("A1=false, A2=false, B1=true"));
    QCOMPARE(plates()->byId(m_plate)->well(b1).outlierReason(m_analyte), QString());
    m_test->undoStack()->undo();
    const CPlateData* plate = plates()->byId(m_plate);
    QVERIFY(plate->well(b1).isOutlier(m_analyte));
    QCOMPARE(plate->well(b1).outlierReason(m_analyte), QStringLiteral("bubble"));
    QVERIFY(!plate->well(CWellLocation(0, 0)).isOutlier(m_analyte));
    // QUndoStack offers a command to the previous one for merging when both return the same id
    // other than -1. A changed number could therefore alter which commands are offered to each
    // other.
    QCOMPARE(QSelectOutliersCommand(m_plate, selection, plates(), m_analyte).id(), 5);
}

// The well is already flagged for TNF when the command flags it for both analytes. The undo may
// clear only the flag of IL-6, the one that the command really changed.
void tst_PlateCommands::outlierSelectionOfEveryAnalyteKeepsEachAnalytesFlag()
{
    const int second = m_test->analytes()->ids().at(1);
    const CWellLocation a1(0, 0);
    plates()->setResponse(m_plate, a1, 10.0, -1);
    plates()->setOutlier(m_plate, a1, true, second);
    plates()->setOutlierReason(m_plate, a1, QStringLiteral("high"), second);
    QVERIFY(m_test->executeCommand(new QSelectOutliersCommand(m_plate, { { a1, true } }, plates(), -1)));
    QVERIFY(plates()->byId(m_plate)->well(a1).isOutlier(m_analyte));
    m_test->undoStack()->undo();
    // Copied after the undo, so the three checks below look at one and the same state.
    const CWellData well = plates()->byId(m_plate)->well(a1);
    QVERIFY(!well.isOutlier(m_analyte));
    QVERIFY(well.isOutlier(second));
    QCOMPARE(well.outlierReason(second), QStringLiteral("high"));
}

// A run of line breaks between words becomes one space, however many there are: the three
// characters in "ab\n\r\ncd" give "ab cd". Breaks at the end are removed, so an id of nothing but
// breaks is stored empty.
void tst_PlateCommands::sampleIdLineBreaks_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("line feed and CR LF between words") << "ab\n\r\ncd"
                                                       << "ab cd";
    QTest::newRow("trailing CR LF") << "ab\r\n"
                                    << "ab";
    QTest::newRow("only line breaks") << "\r\n\n"
                                      << "";
}

void tst_PlateCommands::sampleIdLineBreaks()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QVERIFY(m_test->executeCommand(new QSetSampleIdCommand(m_plate, given, CWellLocation(2, 3), plates())));
    QCOMPARE(plates()->byId(m_plate)->well(CWellLocation(2, 3)).sampleId(), stored);
    // Row 2 and column 3 count from zero, which makes the well C4 in the text.
    QCOMPARE(trail()->entry(0).description(), QStringLiteral("Change Sample ID C4"));
    // The trail gets the new value without line feeds too, so the value stays on one line there.
    QVERIFY(!trail()->entry(0).after().toString().contains(QLatin1Char('\n')));
}

// The text chooses the command in the test. Any value other than "conc" and "dilution" ends in the
// sample id branch.
void tst_PlateCommands::valueEditsGiveEachReplicateItsOwnValueBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("expected concentration") << "conc";
    QTest::newRow("dilution factor") << "dilution";
    QTest::newRow("sample id") << "id";
}

// An edit of one well spreads to its replicates, here A5, B5 and C5 in replicate group 9. The undo
// must give each its own old value, not the value of the well that was edited.
void tst_PlateCommands::valueEditsGiveEachReplicateItsOwnValueBack()
{
    QFETCH(QString, field);
    const QList<CWellLocation> set = wells(0, 2, 4, 4);
    CPlateData* plate = plates()->editableById(m_plate);
    for (int i = 0; i < set.size(); ++i) {
        plates()->setReplicateGroup(m_plate, set.at(i), 9);
        // The three wells differ in each field: A5 gets 10, 2 and "id0", C5 gets 30, 4 and "id2".
        // With equal values, an undo that writes one old value to all of them would pass
        // unnoticed.
        plate->setExpectedConcentration(set.at(i), 10.0 * (i + 1), m_analyte);
        plate->setDilutionFactor(set.at(i), 2.0 + i, m_analyte);
        plate->setSampleId(set.at(i), QStringLiteral("id%1").arg(i));
    }
    // Whole wells are copied, so the comparison after the undo also catches a change to a field
    // that the command wasn't meant to touch.
    const QList<CWellData> before { plate->well(set.at(0)), plate->well(set.at(1)), plate->well(set.at(2)) };
    QUndoCommand* command = nullptr;
    if (field == QLatin1String("conc"))
        command = new QSetExpectedConcentrationCommand(m_plate, 99.0, set.at(1), plates(), m_analyte);
    else if (field == QLatin1String("dilution"))
        command = new QSetDilutionFactorCommand(m_plate, 7.0, set.at(1), plates(), m_analyte);
    else
        command = new QSetSampleIdCommand(m_plate, QStringLiteral("new"), set.at(1), plates());
    QVERIFY(m_test->executeCommand(command));
    QVERIFY(plates()->byId(m_plate)->well(set.at(0)) != before.at(0)); // the edit reached the replicates
    m_test->undoStack()->undo();
    for (int i = 0; i < set.size(); ++i)
        QCOMPARE(plates()->byId(m_plate)->well(set.at(i)), before.at(i));
}

// D4 has a concentration for IL-6 only. An edit with -1 adds one for TNF as well, and the undo has
// to take that back, not just restore the 5.0 that was there.
void tst_PlateCommands::valueEditOfEveryAnalyteIsUndoneForAnalytesTheWellDidNotHave()
{
    const CWellLocation well(3, 3);
    plates()->setExpectedConcentration(m_plate, well, 5.0, m_analyte);
    auto* command = new QSetExpectedConcentrationCommand(m_plate, 12.0, well, plates(), -1);
    // For every analyte at once there is no single old value, so the command gives an invalid
    // variant. With one analyte, as in the last part of this test, it gives a number, even if that
    // is 0.
    QVERIFY(!command->auditOldValue().isValid());
    QVERIFY(m_test->executeCommand(command));
    const int second = m_test->analytes()->ids().at(1);
    QCOMPARE(plates()->byId(m_plate)->well(well).expectedConcentration(second), 12.0);
    m_test->undoStack()->undo();
    QCOMPARE(plates()->byId(m_plate)->well(well).expectedConcentration(m_analyte), 5.0);
    // A well without a concentration for an analyte reports 0.0.
    QCOMPARE(plates()->byId(m_plate)->well(well).expectedConcentration(second), 0.0);

    auto* single = new QSetDilutionFactorCommand(m_plate, 4.0, well, plates(), m_analyte);
    QCOMPARE(single->auditOldValue().toDouble(), 0.0); // no factor stored for the analyte yet
    QCOMPARE(single->auditDescription(), QStringLiteral("Change Dilution Factor D4"));
    // This command was never executed, so the undo stack doesn't own it and the test must delete
    // it.
    delete single;
}

// Renumbering closes the gaps: 5 and 9 become numbers up to 2. B1 is outside the group U and is
// renumbered all the same.
void tst_PlateCommands::renumberUndo()
{
    group(*m_test, m_plate, wells(0, 0, 0, 0), CGroupData::Unknown, QStringLiteral("U"));
    plates()->setReplicateGroup(m_plate, CWellLocation(0, 0), 5);
    plates()->setReplicateGroup(m_plate, CWellLocation(1, 0), 9);
    QVERIFY(m_test->executeCommand(new QRenumberWellsCommand(m_plate, plates())));
    QCOMPARE(plates()->byId(m_plate)->maxReplicateGroup(), 2);
    QSignalSpy changed(plates(), &CTestDataManager::dataChanged);
    m_test->undoStack()->undo();
    QCOMPARE(plates()->byId(m_plate)->well(CWellLocation(1, 0)).replicateGroup(), 9);
    // The undo reports the plate once for the whole step, not once per well.
    QCOMPARE(changed.count(), 1);
}

using PlateEdit = std::function<QUndoCommand*(const QSharedPointer<CTest>&, int plate, int analyte)>;
// Lets the function type be a test data column, which needs a registered metatype. It has to stand
// before the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(PlateEdit)

void tst_PlateCommands::compositeEditFitsEachChangedCurveOnce_data()
{
    // The rows hold functions, not finished commands: Qt Test fills the table before init() runs
    // for a row, when the test and the ids don't exist yet. For the same reason the functions take
    // them as arguments and don't use the members.
    QTest::addColumn<PlateEdit>("edit");
    QTest::newRow("concentrations one by one in one step")
        << PlateEdit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
               // Eight separate edits of A1 to H1, with concentrations from 2000 / 1 = 2000 down
               // to 2000 / 8 = 250, collected in one undo step.
               QUndoCommand* paste = Commands::compositeEdit(QStringLiteral("Paste"));
               for (const CWellLocation& location : wells(0, 7, 0, 0))
                   Commands::setExpectedConcentration(
                       plate, 2000.0 / (location.row() + 1), location, test->plates(), analyte, paste);
               // Eight children show that each edit has joined the composite.
               return paste->childCount() == 8 ? paste : nullptr;
           });
    QTest::newRow("pasted block") << PlateEdit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
        // The same eight concentrations as in the row above, but handed over together as one map.
        PlateValueMaps values;
        for (const CWellLocation& location : wells(0, 7, 0, 0))
            values.setExpectedConcentration(analyte, location, 2000.0 / (location.row() + 1));
        return Commands::pasteValues(plate, values, test);
    });
    QTest::newRow("flags") << PlateEdit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
        return Commands::selectOutliers(
            plate, { { CWellLocation(1, 0), true }, { CWellLocation(2, 1), true } }, test->plates(), analyte);
    });
    QTest::newRow("flags on several plates")
        << PlateEdit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
               // The outer map is keyed by plate, so one command can cover several; here it has
               // one. Each excluded well carries its own analyte, so none is passed separately.
               return Commands::selectOutliersOnPlates(
                   { { plate, { ExcludedWell(analyte, CWellLocation(1, 0), QStringLiteral("r")) } } },
                   test->plates(), true);
           });
}

// One edit of the standards of one analyte (a paste into a table, flags) fits that analyte's curve
// once when the views ask again, and the other analyte's not at all; its undo gives the curves
// fitted before back without a fit.
void tst_PlateCommands::compositeEditFitsEachChangedCurveOnce()
{
    QFETCH(PlateEdit, edit);
    const int tnf = m_test->analytes()->idAt(1);
    const QString standard = standardGroup(*m_test, m_plate, m_analyte);
    // Gives TNF responses of its own in the 24 wells A1 to H3, so that there are data behind the
    // curve that must not be fitted again.
    for (const CWellLocation& location : wells(0, 7, 0, 2))
        plates()->setResponse(m_plate, location, 30000.0 - logistic(1000.0 / (location.row() + 1)), tnf);
    // Each fit takes a number from the counter, so the difference is the number of fits made while
    // both curves are asked for. Fits made outside this function are not counted.
    const auto fitsToShowCurves = [&] {
        const int before = CurveFittingApi::curveIdCounter.loadRelaxed();
        for (int analyte : { m_analyte, tnf })
            plates()->standardCurve(standard, CCurveFit::FourPL, analyte);
        return CurveFittingApi::curveIdCounter.loadRelaxed() - before;
    };
    // Fills the cache for both analytes. Left out, the count after the edit would include the
    // first fit of TNF and be too high.
    fitsToShowCurves();
    const StandardCurve before = plates()->standardCurve(standard, CCurveFit::FourPL, m_analyte);

    QVERIFY(m_test->executeCommand(edit(m_test, m_plate, m_analyte)));
    // Both curves are asked for, so 1 means that IL-6 was fitted again and TNF came from the
    // cache.
    QCOMPARE(fitsToShowCurves(), 1);
    m_test->undoStack()->undo();
    // The undo puts the earlier curve back instead of just marking the present one as out of date,
    // so nothing has to be fitted.
    QCOMPARE(fitsToShowCurves(), 0);
    const StandardCurve undone = plates()->standardCurve(standard, CCurveFit::FourPL, m_analyte);
    QCOMPARE(undone.curveId(), before.curveId());
    // The same id doesn't prove the same content, so the points and the outliers are compared as
    // well.
    QCOMPARE(undone.concentrations(), before.concentrations());
    QCOMPARE(undone.outlierLocations(), before.outlierLocations());
    m_test->undoStack()->redo();
    // A redo doesn't bring back the curve of the first run; the changed analyte is fitted once
    // more.
    QCOMPARE(fitsToShowCurves(), 1);
}

// Starts a QCoreApplication, so the tests run without a display. The colours used here are plain
// values and don't need a GUI application.
QTEST_GUILESS_MAIN(tst_PlateCommands)
#include "tst_platecommands.moc"
