/*
 * Checks what the functions in Commands build and what CTest::executeCommand makes of it: an edit
 * that would change nothing comes back as null, and a built edit runs only if the policy does not
 * refuse its permission. The table rows carry small functions instead of ready commands, because a
 * command needs a live document and each run makes its own. A test calls the function on its
 * document, passes the result to executeCommand even when it is null, and compares the return
 * value and the undo count with the row. The assertions at the top check the argument types at
 * compile time.
 */
#include "../DataClasses/FakeSecurityPolicy.h"
#include "CommandFixture.h"
#include "Commands.h"
#include "QAddStandardCurveCommand.h"

#include <QTest>
#include <QUndoCommand>

#include <functional>
#include <type_traits>

using namespace CommandFixture;

// Each edit takes the manager it edits by its own type: another manager does not compile.
static_assert(std::is_invocable_v<decltype(&Commands::setSampleId), int, QString, CWellLocation, CPlates*,
    QUndoCommand*>);
// The positive assertion above has the same arguments but for the manager, so this one holds
// because of CExperiments and not because of a wrong count or order.
static_assert(!std::is_invocable_v<decltype(&Commands::setSampleId), int, QString, CWellLocation,
              CExperiments*, QUndoCommand*>);
// CExperiments derives from CTestDataManager, so a parameter of that base type would take it too.
// This rules out a signature loosened to the base.
static_assert(!std::is_invocable_v<decltype(&Commands::setSampleId), int, QString, CWellLocation,
              CTestDataManager*, QUndoCommand*>);
// Default arguments are not part of a function pointer's type, so the parent command is listed in
// these assertions although most calls below leave it out.
static_assert(!std::is_invocable_v<decltype(&Commands::removeExperiment), int, CPlates*, QUndoCommand*>);
static_assert(
    !std::is_invocable_v<decltype(&Commands::setUnits), int, CExperiments*, QString, QUndoCommand*>);

// What a view reaches through the one command header: edits that change nothing are not built,
// and each edit needs the permission of its kind.
class tst_CommandFacade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }

    void editsThatChangeNothingAreNotPushed();
    void valueEditsBuiltOnlyWhenTheyChangeSomething_data();
    void valueEditsBuiltOnlyWhenTheyChangeSomething();
    void standardCurveNeedsAStandardOnEveryPath();
    void permissionPerEdit_data();
    void permissionPerEdit();
};

void tst_CommandFacade::editsThatChangeNothingAreNotPushed()
{
    const QSharedPointer<CTest> test = newTest();
    const int plate = test->plates()->add(QStringLiteral("Plate 1"));
    const int analyte = test->analytes()->add(QStringLiteral("IL-6"));
    // Set on the manager and not by a command, so the undo stack is still empty when it is counted
    // below.
    test->analytes()->setUnits(analyte, QStringLiteral("pg/mL"));
    // An empty list of wells, flags or plates gives null here and in the next calls, even where
    // the other arguments are valid.
    QVERIFY(
        !Commands::groupWells(plate, QStringLiteral("G"), CGroupData::Unknown, {}, CReplicateData(), test));
    QVERIFY(!Commands::clearWells(plate, {}, test));
    QVERIFY(!Commands::selectOutliers(plate, {}, test->plates(), analyte));
    QVERIFY(!Commands::pasteWells(plate, {}, test->plates()));
    QVERIFY(!Commands::selectOutliersOnPlates({}, test->plates(), true));
    // The old and the new name are both passed, and equal names give null.
    QVERIFY(
        !Commands::renameItem(plate, QStringLiteral("Plate 1"), QStringLiteral("Plate 1"), test->plates()));
    QVERIFY(!Commands::setUnits(analyte, test->analytes(), QStringLiteral("pg/mL")));
    QVERIFY(
        !Commands::renameAnalyte(QStringLiteral("IL-6"), QStringLiteral("IL-6"), analyte, test->analytes()));
    // A null command is accepted and answered with false, so callers can pass on what a Commands
    // function returns without testing it first.
    QVERIFY(!test->executeCommand(nullptr));
    QCOMPARE(test->undoStack()->count(), 0);

    // The counterpart to the null results: other units do build a command. It is never pushed, so
    // no undo stack owns it and the unique_ptr has to delete it.
    std::unique_ptr<QUndoCommand> units(
        Commands::setUnits(analyte, test->analytes(), QStringLiteral("ng/mL")));
    QVERIFY(units);
    QCOMPARE(units->text(), QStringLiteral("Change Units of Measure"));
}

using Edit = std::function<QUndoCommand*(const QSharedPointer<CTest>&, int plate, int analyte)>;
// Lets QTest keep the function in a table column. The macro specialises a Qt template, so it has
// to stand at global scope, as does the one for ValueEdit after the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

namespace {

// The row comes first and the column second, so A2 is row 0, column 1.
const CWellLocation a1(0, 0);
const CWellLocation a2(0, 1);

// Two analytes; wells A1 and A2 one replicate set with expected concentration 10, dilution factor 2
// and sample id S1 for the first analyte; A1 flagged with the reason "r" for both analytes.
struct ValueFixture
{
    // Must stay the first member: members are initialised in the order they are declared, and the
    // ids below are made by calls on this document.
    QSharedPointer<CTest> test = newTest();
    int plate = test->plates()->add(QStringLiteral("Plate 1"));
    int il6 = test->analytes()->add(QStringLiteral("IL-6"));
    int tnf = test->analytes()->add(QStringLiteral("TNF"));

    ValueFixture()
    {
        // The wells are joined as replicates first and the values are then written to A1 alone.
        // Rows that edit A2 expect to find the same values there.
        CPlates* plates = test->plates();
        plates->setReplicateGroup(plate, a1, 1);
        plates->setReplicateGroup(plate, a2, 1);
        // A2 gets no response for either analyte; the row about a well without responses depends
        // on that.
        for (int analyte : { il6, tnf })
            plates->setResponse(plate, a1, 100.0, analyte);
        // Only IL-6 gets a concentration and a factor. TNF keeps the defaults, 0 and 1, which the
        // rows with out-of-range values compare with.
        plates->setExpectedConcentration(plate, a1, 10.0, il6);
        plates->setDilutionFactor(plate, a1, 2.0, il6);
        plates->setSampleId(plate, a1, QStringLiteral("S1"));
        // The analyte -1 means every analyte, so the later edit of the same reason for TNF alone
        // finds "r" there already.
        plates->setOutlierReason(plate, a1, QStringLiteral("r"), -1);
        test->analytes()->setPrecision(il6, 2);
    }
};

using ValueEdit = std::function<QUndoCommand*(ValueFixture&)>;

} // namespace
Q_DECLARE_METATYPE(ValueEdit)

void tst_CommandFacade::valueEditsBuiltOnlyWhenTheyChangeSomething_data()
{
    QTest::addColumn<ValueEdit>("edit");
    QTest::addColumn<bool>("changes");
    // The parameter type turns each lambda into a ValueEdit before it is streamed. QTest checks a
    // value's type against its column, and a bare lambda has a type of its own.
    auto row = [](const char* name, bool changes, ValueEdit edit) { QTest::newRow(name) << edit << changes; };

    row("same expected concentration", false, [](ValueFixture& f) {
        return Commands::setExpectedConcentration(f.plate, 10.0, a2, f.test->plates(), f.il6);
    });
    row("new expected concentration", true, [](ValueFixture& f) {
        return Commands::setExpectedConcentration(f.plate, 12.0, a1, f.test->plates(), f.il6);
    });
    // IL-6 holds 10 already but TNF still holds 0, so writing 10 for both is a change.
    row("expected concentration of every analyte", true, [](ValueFixture& f) {
        return Commands::setExpectedConcentration(f.plate, 10.0, a1, f.test->plates(), -1);
    });
    // The comparison has to be made with the value as it would be stored: -5 becomes 0, and TNF
    // has 0.
    row("negative concentration is stored as the 0 there", false, [](ValueFixture& f) {
        return Commands::setExpectedConcentration(f.plate, -5.0, a1, f.test->plates(), f.tnf);
    });
    row("a replicate holds another concentration", true, [](ValueFixture& f) {
        // Written to the plate itself, so that A2 holds 11 while A1 stays at 10. A check of A1
        // alone would see no change; the whole replicate set has to be compared.
        f.test->plates()->editableById(f.plate)->setExpectedConcentration(a2, 11.0, f.il6);
        return Commands::setExpectedConcentration(f.plate, 10.0, a1, f.test->plates(), f.il6);
    });
    row("same dilution factor", false, [](ValueFixture& f) {
        return Commands::setDilutionFactor(f.plate, 2.0, a1, f.test->plates(), f.il6);
    });
    // 0.5 is raised to 1, the factor TNF has by default, so nothing is left to change.
    row("factor below 1 is stored as the 1 there", false, [](ValueFixture& f) {
        return Commands::setDilutionFactor(f.plate, 0.5, a2, f.test->plates(), f.tnf);
    });
    row("new dilution factor", true, [](ValueFixture& f) {
        return Commands::setDilutionFactor(f.plate, 4.0, a2, f.test->plates(), f.il6);
    });
    row("same sample id", false, [](ValueFixture& f) {
        return Commands::setSampleId(f.plate, QStringLiteral("S1"), a2, f.test->plates());
    });
    // White space at both ends is dropped before the comparison, which makes " S1\n" equal to
    // "S1".
    row("sample id that stores as the same", false, [](ValueFixture& f) {
        return Commands::setSampleId(f.plate, QStringLiteral(" S1\n"), a1, f.test->plates());
    });
    row("new sample id", true, [](ValueFixture& f) {
        return Commands::setSampleId(f.plate, QStringLiteral("S2"), a1, f.test->plates());
    });
    row("same outlier reason", false, [](ValueFixture& f) {
        return Commands::setOutlierReason(f.plate, a1, QStringLiteral("r"), f.test->plates(), f.tnf);
    });
    row("same outlier reason for every analyte", false, [](ValueFixture& f) {
        return Commands::setOutlierReason(f.plate, a1, QStringLiteral("r"), f.test->plates(), -1);
    });
    row("new outlier reason", true, [](ValueFixture& f) {
        return Commands::setOutlierReason(f.plate, a1, QStringLiteral("s"), f.test->plates(), -1);
    });
    // With -1 the reason goes to the analytes that have a response in the well. A2 has none, so no
    // edit is built.
    row("reason of a well without responses for every analyte", false, [](ValueFixture& f) {
        return Commands::setOutlierReason(f.plate, a2, QStringLiteral("s"), f.test->plates(), -1);
    });
    // The fixture names no quadrant, so "Quadrant 2" is the default name of number 2.
    row("same quadrant name", false, [](ValueFixture& f) {
        return Commands::renameQuadrant(f.plate, f.test->plates(), 2, QStringLiteral("Quadrant 2"));
    });
    row("empty quadrant name", false,
        [](ValueFixture& f) { return Commands::renameQuadrant(f.plate, f.test->plates(), 2, QString()); });
    row("no such quadrant", false, [](ValueFixture& f) {
        return Commands::renameQuadrant(f.plate, f.test->plates(), 5, QStringLiteral("North"));
    });
    row("new quadrant name", true, [](ValueFixture& f) {
        return Commands::renameQuadrant(f.plate, f.test->plates(), 2, QStringLiteral("North"));
    });
    row("same precision", false,
        [](ValueFixture& f) { return Commands::setAnalytePrecision(f.il6, 2, f.test->analytes()); });
    row("negative precision", false,
        [](ValueFixture& f) { return Commands::setAnalytePrecision(f.il6, -1, f.test->analytes()); });
    row("new precision", true,
        [](ValueFixture& f) { return Commands::setAnalytePrecision(f.il6, 3, f.test->analytes()); });
    // The fixture adds a single plate, so its id plus 7 belongs to none.
    row("a plate that does not exist", false, [](ValueFixture& f) {
        return Commands::setSampleId(f.plate + 7, QStringLiteral("S2"), a1, f.test->plates());
    });
}

// An edit is built exactly when it changes what a user sees; a built one is one undo step.
void tst_CommandFacade::valueEditsBuiltOnlyWhenTheyChangeSomething()
{
    QFETCH(ValueEdit, edit);
    QFETCH(bool, changes);
    // A new document for each row, since some rows alter it before they build their edit.
    ValueFixture fixture;
    QUndoCommand* command = edit(fixture);
    QCOMPARE(command != nullptr, changes);
    QCOMPARE(fixture.test->executeCommand(command), changes);
    QCOMPARE(fixture.test->undoStack()->count(), changes ? 1 : 0);
    // The fixture writes to the managers directly, and that must not count as a modification: the
    // flag stays false for rows that build nothing.
    QCOMPARE(fixture.test->isModified(), changes);
}

// Neither form of the facade, nor the command built directly, adds a curve without a standard.
void tst_CommandFacade::standardCurveNeedsAStandardOnEveryPath()
{
    const QSharedPointer<CTest> test = newTest();
    const int analyte = test->analytes()->add(QStringLiteral("IL-6"));
    const int experiment = test->experiments()->add(QStringLiteral("Experiment 1"));
    const CCurveFitMap fit { { analyte, CCurveFit::FivePL } };
    CExperiments* experiments = test->experiments();

    // The form with a fit map and, next, the one without both give null for an empty standard
    // name.
    QVERIFY(!Commands::addStandardCurve(experiment, experiments, QString(), fit, true));
    QVERIFY(!Commands::addStandardCurve(experiment, experiments, QString(), true));
    QVERIFY(
        !test->executeCommand(Commands::addStandardCurve(experiment, experiments, QString(), fit, false)));
    // A command built directly is not null, so it is run and the answer is true. True therefore
    // does not prove that anything changed; the counts below do.
    QVERIFY(
        test->executeCommand(new QAddStandardCurveCommand(experiment, experiments, QString(), fit, false)));
    QCOMPARE(experiments->byId(experiment)->curveCount(), 0);
    QCOMPARE(test->undoStack()->count(), 0);
    QCOMPARE(test->auditTrail()->count(), 0);

    // The same call with a standard name adds one curve, one undo step and one audit entry, so the
    // zeros above come from the empty name.
    QVERIFY(test->executeCommand(
        Commands::addStandardCurve(experiment, experiments, QStringLiteral("Std"), fit, false)));
    QCOMPARE(experiments->byId(experiment)->curveCount(), 1);
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->auditTrail()->count(), 1);
}

// Each row's edit must really change a new, empty plate. An edit that came back null would be
// answered with false whatever the policy grants.
void tst_CommandFacade::permissionPerEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("needs");
    QTest::newRow("group wells") << Edit([](const QSharedPointer<CTest>& test, int plate, int) {
        return Commands::groupWells(
            plate, QStringLiteral("G"), CGroupData::Unknown, { CWellLocation(0, 0) }, CReplicateData(), test);
    }) << int(SecurityPolicy::EditLayout);
    QTest::newRow("sample id") << Edit([](const QSharedPointer<CTest>& test, int plate, int) {
        return Commands::setSampleId(plate, QStringLiteral("x"), CWellLocation(0, 0), test->plates());
    }) << int(SecurityPolicy::EditLayout);
    QTest::newRow("flag outliers") << Edit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
        return Commands::selectOutliers(plate, { { CWellLocation(0, 0), true } }, test->plates(), analyte);
    }) << int(SecurityPolicy::ExcludeData);
    // Names one analyte on purpose. The well has no response, and with -1 the edit would come back
    // null.
    QTest::newRow("outlier reason") << Edit([](const QSharedPointer<CTest>& test, int plate, int analyte) {
        return Commands::setOutlierReason(
            plate, CWellLocation(0, 0), QStringLiteral("r"), test->plates(), analyte);
    }) << int(SecurityPolicy::ExcludeData);
    QTest::newRow("flag on several plates") << Edit(
        [](const QSharedPointer<CTest>& test, int plate, int analyte) {
            return Commands::selectOutliersOnPlates(
                { { plate, { ExcludedWell(analyte, CWellLocation(0, 0), QStringLiteral("r")) } } },
                test->plates(), true);
        }) << int(SecurityPolicy::ExcludeData);
    QTest::newRow("add experiment") << Edit([](const QSharedPointer<CTest>& test, int, int) {
        return Commands::addExperiment(test->experiments(), 0);
    }) << int(SecurityPolicy::EditLayout);
    QTest::newRow("outliers of several curves in one step") << Edit([](const QSharedPointer<CTest>& test,
                                                                        int plate, int analyte) {
        // The child's pointer can be dropped because a QUndoCommand owns the children built with
        // it as parent. Only the parent is run, and refusing ExcludeData must stop it as a whole.
        QUndoCommand* parent = Commands::compositeEdit(QStringLiteral("Modify Outliers"));
        Commands::selectOutliers(plate, { { CWellLocation(0, 0), true } }, test->plates(), analyte, parent);
        return parent;
    }) << int(SecurityPolicy::ExcludeData);
}

void tst_CommandFacade::permissionPerEdit()
{
    QFETCH(Edit, edit);
    QFETCH(int, needs);
    // Refuses one permission at a time. For "sample id", three rounds must run the edit and only
    // the one refusing EditLayout must stop it, which shows both that the permission is needed and
    // that the others are not.
    for (int refused : { int(SecurityPolicy::RunTests), int(SecurityPolicy::ExcludeData),
             int(SecurityPolicy::EditLayout), int(SecurityPolicy::AnalyzeData) }) {
        // A new document for each round, so the undo count starts at 0 every time.
        const QSharedPointer<CTest> test = newTest(
            QSharedPointer<FakeSecurityPolicy>::create(QStringLiteral("tester"), QSet<int> { refused }));
        const int plate = test->plates()->add(QStringLiteral("Plate 1"));
        const int analyte = test->analytes()->add(QStringLiteral("IL-6"));
        const bool granted = refused != needs;
        QCOMPARE(test->executeCommand(edit(test, plate, analyte)), granted);
        QCOMPARE(test->undoStack()->count(), granted ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(tst_CommandFacade)
#include "tst_commandfacade.moc"
