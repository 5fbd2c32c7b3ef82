/*
 * Runs the commands that add, rename or edit plates, experiments and analytes, and compares what
 * they leave in the manager, the audit trail and the undo stack. A typical case puts its starting
 * records straight into a manager, hands one command to executeCommand, whose bool says whether it
 * was accepted, and then undoes it. Because the starting records bypass the command path, the undo
 * stack and the trail hold just what the command under test put there. A fresh CTest is made for
 * each test function and data row, so ids, names and counts can be stated exactly.
 */
#include "AddExperimentCommand.h"
#include "ChangeAnalytePrecisionCommand.h"
#include "CommandFixture.h"
#include "Commands.h"
#include "QAddDataCommand.h"
#include "QChangeDescriptionCommand.h"
#include "QRenameDataCommand.h"
#include "QSetUnitsCommand.h"
#include "RenameAnalyteCommand.h"

#include <QSignalSpy>
#include <QTest>

using namespace CommandFixture;

// The private slots are found and run by Qt Test through the meta-object, so a new case has to be
// declared among them to run.
class tst_ManagerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }
    // Qt Test calls this before each test function and each data row, so the rename rows can all
    // add "Plate A" without a clash.
    void init() { m_test = newTest(); }
    void cleanup() { m_test.reset(); }

    void addTexts_data();
    void addTexts();
    void addExperimentTexts_data();
    void addExperimentTexts();
    void addUndoAnnouncesRowRemovalAndKeepsIds();
    void undoneAddFreesItsName();
    void addedExperimentHasItsType();
    void renameChecks_data();
    void renameChecks();
    void renameRefusedByManagerLeavesNoEntry();
    void descriptionAudit();
    void unitsAudit();
    void precisionLeavesTrailAlone();
    void analyteRenameLeavesTrailAlone();

private:
    // Replaced by init(), so pointers taken from it, such as the plates manager, are valid within
    // one test function only.
    QSharedPointer<CTest> m_test;
};

void tst_ManagerCommands::addTexts_data()
{
    // The column names and types have to match the QFETCH calls in addTexts(), which look them up
    // at run time.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("plate") << "Plate"
                           << "Add Plate";
    // Trailing blanks are cut from the kind, and an empty kind leaves "Add" with no blank behind
    // it.
    QTest::newRow("blanks after the kind") << "Plate  "
                                           << "Add Plate";
    QTest::newRow("empty kind") << ""
                                << "Add";
}

void tst_ManagerCommands::addTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    // The command is a temporary that is never executed: the text has to be ready after
    // construction, and no plate is added.
    QCOMPARE(QAddDataCommand(m_test->plates(), kind).text(), text);
}

void tst_ManagerCommands::addExperimentTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // Types 0 and 1 share one text, so the menu text alone cannot tell them apart; type 2 has its
    // own.
    QTest::newRow("0") << 0 << "Add Experiment (Quantitative)";
    QTest::newRow("1") << 1 << "Add Experiment (Quantitative)";
    QTest::newRow("2") << 2 << "Add Experiment (Relative Potency)";
}

void tst_ManagerCommands::addExperimentTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(AddExperimentCommand(m_test->experiments(), type).text(), text);
}

void tst_ManagerCommands::addUndoAnnouncesRowRemovalAndKeepsIds()
{
    CPlates* plates = m_test->plates();
    // Added through the manager, not by a command, so the later undo cannot take it away. It
    // occupies index 0, which puts the command's plate at index 1.
    plates->add(QStringLiteral("Plate 1"));
    QVERIFY(m_test->executeCommand(new QAddDataCommand(plates, QStringLiteral("Plate"))));
    // Kept now because the undo removes the row; the last check compares it with the id given to
    // the next plate.
    const int addedId = plates->idAt(1);
    // The kind "Plate" becomes a numbered name, and as "Plate 1" is taken the number is 2.
    QCOMPARE(plates->names().at(1), QStringLiteral("Plate 2"));
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Plate 2"));
    QCOMPARE(entry.after().toString(), QStringLiteral("Plate 2"));

    QStringList order;
    // Both handlers read count() while the signal is being delivered, which shows when the row
    // really goes. The first must still see 2 plates and the second just 1, so a view can prepare
    // for the removal while the row exists. They are connected after the add, so the list holds
    // the signals of the undo alone.
    connect(plates, &CTestDataManager::aboutToRemoveData, this, [&](int index) {
        order << QStringLiteral("aboutToRemove %1 of %2").arg(index).arg(plates->count());
    });
    connect(plates, &CTestDataManager::dataRemoved, this,
        [&] { order << QStringLiteral("removed, %1 left").arg(plates->count()); });
    m_test->undoStack()->undo();
    QCOMPARE(order, (QStringList { "aboutToRemove 1 of 2", "removed, 1 left" }));
    // Undo also takes back the audit entry that the add wrote, unlike an undo that would log
    // itself as a further step.
    QCOMPARE(m_test->auditTrail()->count(), 0);

    // The next plate gets the id the undone one had.
    QVERIFY(m_test->executeCommand(new QAddDataCommand(plates, QStringLiteral("Plate"))));
    QCOMPARE(plates->idAt(1), addedId);
}

// Undo puts the manager's records back as they were, and the names they free are free again.
void tst_ManagerCommands::undoneAddFreesItsName()
{
    CPlates* plates = m_test->plates();
    plates->add(QStringLiteral("Plate 1"));
    QVERIFY(m_test->executeCommand(new QAddDataCommand(plates, QStringLiteral("Plate"))));
    // The names come in the order of adding, so the whole list can be compared before and after
    // the undo.
    QCOMPARE(plates->names(), (QStringList { "Plate 1", "Plate 2" }));
    m_test->undoStack()->undo();
    QCOMPARE(plates->names(), (QStringList { "Plate 1" }));
    // With "Plate 2" undone, the first free number after "Plate 1" is 2 again. Asking for a name
    // does not reserve it: addDefault() on the next line still gets "Plate 2", and only then does
    // the same question give "Plate 3".
    QCOMPARE(plates->uniqueName(QStringLiteral("Plate 1")), QStringLiteral("Plate 2"));
    QCOMPARE(plates->byId(plates->addDefault())->name(), QStringLiteral("Plate 2"));
    QCOMPARE(plates->uniqueName(QStringLiteral("Plate 1")), QStringLiteral("Plate 3"));
}

void tst_ManagerCommands::addedExperimentHasItsType()
{
    // The type is given as the plain number 2, and the next line ties that number to the
    // RelativePotency enumerator.
    QVERIFY(m_test->executeCommand(new AddExperimentCommand(m_test->experiments(), 2)));
    QCOMPARE(m_test->experiments()->at(0)->type(), int(CExperimentData::RelativePotency));
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Experiment 1"));
    // An added experiment is named in the entity while the after value is a dash text; an added
    // plate has its name in both.
    QCOMPARE(entry.after().toString(), QStringLiteral("---"));
}

void tst_ManagerCommands::renameChecks_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("free") << "Serum plate" << true;
    QTest::newRow("taken") << "Plate B" << false;
    // Names are compared with regard to letter case, so "plate b" does not collide with "Plate B".
    QTest::newRow("other letter case") << "plate b" << true;
    QTest::newRow("empty") << "" << false;
}

void tst_ManagerCommands::renameChecks()
{
    QFETCH(QString, newName);
    QFETCH(bool, accepted);
    CPlates* plates = m_test->plates();
    // The id is the stable handle here: it still finds the plate once its name has changed.
    const int id = plates->add(QStringLiteral("Plate A"));
    plates->add(QStringLiteral("Plate B"));
    // The command takes the id, then the old name, then the new one. For a refused row
    // executeCommand gives false, and the checks below expect the old name and an empty trail.
    QCOMPARE(m_test->executeCommand(new QRenameDataCommand(id, QStringLiteral("Plate A"), newName, plates)),
        accepted);
    QCOMPARE(plates->byId(id)->name(), accepted ? newName : QStringLiteral("Plate A"));
    QCOMPARE(m_test->auditTrail()->count(), accepted ? 1 : 0);
    // A refused row has no entry to read and nothing to undo, so the rest applies to accepted rows
    // only.
    if (!accepted)
        return;
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    // The entity is the name from before the rename, so the entry is filed under the name the
    // plate had when the command ran.
    QCOMPARE(entry.entity(), QStringLiteral("Plate A"));
    QCOMPARE(entry.before().toString(), QStringLiteral("Plate A"));
    QCOMPARE(entry.after().toString(), newName);
    m_test->undoStack()->undo();
    QCOMPARE(plates->byId(id)->name(), QStringLiteral("Plate A"));
}

void tst_ManagerCommands::renameRefusedByManagerLeavesNoEntry()
{
    // A name the manager would refuse (too long) is refused at the gate: nothing runs.
    CPlates* plates = m_test->plates();
    const int id = plates->add(QStringLiteral("Plate A"));
    // The new name has 101 characters. Besides the name and the trail, the undo stack must stay
    // empty, or a later undo would step back over a rename that never happened.
    QVERIFY(!m_test->executeCommand(
        new QRenameDataCommand(id, QStringLiteral("Plate A"), QString(101, QLatin1Char('n')), plates)));
    QCOMPARE(plates->byId(id)->name(), QStringLiteral("Plate A"));
    QCOMPARE(m_test->auditTrail()->count(), 0);
    QCOMPARE(m_test->undoStack()->count(), 0);
}

void tst_ManagerCommands::descriptionAudit()
{
    CExperiments* experiments = m_test->experiments();
    const int id = experiments->add(QStringLiteral("Exp"));
    // Set directly so that the plate of comparison, "A", is in place without an entry of its own
    // in the trail.
    experiments->setDescription(id, QStringLiteral("A"));
    QVERIFY(m_test->executeCommand(
        new QChangeDescriptionCommand(id, QStringLiteral("A"), QStringLiteral("B"), experiments)));
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Exp"));
    QCOMPARE(entry.description(), QStringLiteral("Change Description"));
    QCOMPARE(entry.before().toString(), QStringLiteral("A"));
    QCOMPARE(entry.after().toString(), QStringLiteral("B"));
    m_test->undoStack()->undo();
    QCOMPARE(experiments->byId(id)->description(), QStringLiteral("A"));
    QCOMPARE(m_test->auditTrail()->count(), 0);
    // After the undo the description is "A" again, and changing "A" to "A" is turned down, so a
    // change without effect does not add an undo step.
    QVERIFY(!m_test->executeCommand(
        Commands::changeDescription(id, QStringLiteral("A"), QStringLiteral("A"), experiments)));
}

void tst_ManagerCommands::unitsAudit()
{
    CAnalytes* analytes = m_test->analytes();
    const int id = analytes->add(QStringLiteral("IL-6"));
    analytes->setUnits(id, QStringLiteral("pg/mL"));
    // The spy starts after the units are first set, so it counts just the command's signal: one
    // change of units must announce the display rules once.
    QSignalSpy rules(m_test.data(), &CTest::displayRulesChanged);
    // The command is told the new units only, so the old "pg/mL" in the entry and after the undo
    // has to be read from the analyte before it is overwritten.
    QVERIFY(m_test->executeCommand(new QSetUnitsCommand(id, analytes, QStringLiteral("ng/mL"))));
    QCOMPARE(rules.count(), 1);
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("IL-6"));
    QCOMPARE(entry.description(), QStringLiteral("Change Units of Measure"));
    QCOMPARE(entry.before().toString(), QStringLiteral("pg/mL"));
    QCOMPARE(entry.after().toString(), QStringLiteral("ng/mL"));
    m_test->undoStack()->undo();
    QCOMPARE(analytes->byId(id)->units(), QStringLiteral("pg/mL"));
}

void tst_ManagerCommands::precisionLeavesTrailAlone()
{
    CAnalytes* analytes = m_test->analytes();
    const int id = analytes->add(QStringLiteral("IL-6"));
    analytes->setPrecision(id, 3);
    // An entry is put in the trail beforehand so that a wrong undo shows. If undo removed an entry
    // although the command had written none, the count would fall from 1 to 0; with an empty trail
    // that mistake could pass unseen.
    m_test->addAuditTrailEntry(AuditTrailEntry());
    QVERIFY(m_test->executeCommand(new ChangeAnalytePrecisionCommand(id, 5, analytes)));
    QCOMPARE(analytes->byId(id)->precision(), 5);
    // The count is checked after the run and again after the undo, as neither direction may touch
    // the trail.
    QCOMPARE(m_test->auditTrail()->count(), 1);
    m_test->undoStack()->undo();
    QCOMPARE(analytes->byId(id)->precision(), 3);
    QCOMPARE(m_test->auditTrail()->count(), 1);
}

void tst_ManagerCommands::analyteRenameLeavesTrailAlone()
{
    CAnalytes* analytes = m_test->analytes();
    const int id = analytes->add(QStringLiteral("IL-6"));
    // As with the precision, this entry is not the command's, and the undo must leave it where it
    // is.
    m_test->addAuditTrailEntry(AuditTrailEntry());
    // The arguments are old name, new name, id, which is a different order from
    // QRenameDataCommand, where the id comes first.
    QVERIFY(m_test->executeCommand(
        new RenameAnalyteCommand(QStringLiteral("IL-6"), QStringLiteral("IL6"), id, analytes)));
    QCOMPARE(analytes->byId(id)->name(), QStringLiteral("IL6"));
    m_test->undoStack()->undo();
    QCOMPARE(analytes->byId(id)->name(), QStringLiteral("IL-6"));
    QCOMPARE(m_test->auditTrail()->count(), 1);
}

// Runs with a core application and no GUI. The moc output has to be included below it because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_ManagerCommands)
#include "tst_managercommands.moc"
