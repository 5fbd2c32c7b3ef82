/*
 * Runs the commands that edit an experiment's curves, sample groups and colours, or remove the
 * experiment, and compares the data after running, undoing and redoing them. Before each test,
 * init() builds a new document by writing to the managers directly, so the undo stack and the
 * audit trail start empty and the first audit entry is the tested command's own. Commands are run
 * through CTest::executeCommand and taken back through the document's undo stack. Experiments are
 * addressed by id and curves by their position, so an undo has to restore the position too.
 */
#include "ChangeSampleGroupColorCommand.h"
#include "CommandFixture.h"
#include "Commands.h"
#include "QAddSampleGroupCommand.h"
#include "QAddStandardCurveCommand.h"
#include "QChangeCurveColorCommand.h"
#include "QRemoveExperimentCommand.h"
#include "QRemoveSampleGroupCommand.h"
#include "QRemoveStandardCurveCommand.h"
#include "QReplaceStandardCurveCommand.h"

#include <QSignalSpy>
#include <QTest>

using namespace CommandFixture;

class tst_ExperimentCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }
    void init();
    void cleanup() { m_test.reset(); }

    void addCurveWithoutFitMapRedoesTheSameCurve();
    void addCurveWithEmptyStandardChangesNothing();
    void removeMiddleCurveAndUndo();
    void replaceCurveAndUndo();
    void addSampleGroupAudit();
    void addingAPairedGroupAgainKeepsItOnUndo();
    void removeSampleGroupAndUndoKeepsOrder_data();
    void removeSampleGroupAndUndoKeepsOrder();
    void colourChangesAndUndo();
    void removeExperimentAndUndo();

private:
    CExperiments* experiments() const { return m_test->experiments(); }
    // Looks the experiment up again on every call, so a check after an undo reads the current
    // data. The id must exist, because the result of byId is dereferenced.
    const CExperimentData& experiment() const { return *experiments()->byId(m_experiment); }

    QSharedPointer<CTest> m_test;
    int m_experiment = -1;
};

void tst_ExperimentCommands::init()
{
    m_test = newTest();
    m_test->analytes()->add(QStringLiteral("IL-6"));
    m_experiment = experiments()->add(QStringLiteral("Exp"));
    // The three curves differ in name, fit and colour, so one that comes back at the wrong
    // position or with a neighbour's values is noticed.
    experiments()->appendCurve(m_experiment, QStringLiteral("S0"), { { 1, 0 } }, QColor(Qt::blue), false);
    experiments()->appendCurve(m_experiment, QStringLiteral("S1"), { { 1, 1 } }, QColor(Qt::red), false);
    experiments()->appendCurve(m_experiment, QStringLiteral("S2"), { { 1, 6 } }, QColor(Qt::green), false);
    // All three groups belong to the curve at position 1, S1, each with its own colour. Three are
    // needed to have a first, a middle and a last one.
    experiments()->addSampleGroup(m_experiment, 1, QStringLiteral("U1"), QColor(1, 2, 3));
    experiments()->addSampleGroup(m_experiment, 1, QStringLiteral("U2"), QColor(4, 5, 6));
    experiments()->addSampleGroup(m_experiment, 1, QStringLiteral("U3"), QColor(7, 8, 9));
}

// No fit map or colour is given, so the command settles both itself. A redo has to bring back the
// ones of the first run and not choose again.
void tst_ExperimentCommands::addCurveWithoutFitMapRedoesTheSameCurve()
{
    QVERIFY(m_test->executeCommand(
        new QAddStandardCurveCommand(m_experiment, experiments(), QStringLiteral("S9"), true)));
    QCOMPARE(experiment().curveCount(), 4);
    // A copy, because the undo below removes the curve it is taken from.
    const ExperimentCurve first = experiment().curves().at(3);
    const QColor colour = experiment().curveColor(3);
    QCOMPARE(m_test->auditTrail()->entry(0).after().toString(), QStringLiteral("S9"));
    m_test->undoStack()->undo();
    QCOMPARE(experiment().curveCount(), 3);
    // Undoing takes the audit entry back along with the curve.
    QCOMPARE(m_test->auditTrail()->count(), 0);
    m_test->undoStack()->redo();
    QCOMPARE(experiment().curves().at(3).fitMap(), first.fitMap());
    QCOMPARE(experiment().curveColor(3), colour);
    // The curve returns with its own standard as its one sample group.
    QCOMPARE(experiment().sampleGroups(3), QStringList { QStringLiteral("S9") });
}

void tst_ExperimentCommands::addCurveWithEmptyStandardChangesNothing()
{
    // The command is accepted and the answer is true, yet it leaves no curve, audit entry or undo
    // step behind.
    QVERIFY(
        m_test->executeCommand(new QAddStandardCurveCommand(m_experiment, experiments(), QString(), false)));
    QCOMPARE(experiment().curveCount(), 3);
    QCOMPARE(m_test->auditTrail()->count(), 0);
    QCOMPARE(m_test->undoStack()->count(), 0);
}

void tst_ExperimentCommands::removeMiddleCurveAndUndo()
{
    // Has to be a copy: experiment() returns a reference to live data, which the removal changes.
    const CExperimentData before = experiment();
    // With the curve at 1 gone, S2 moves from 2 to 1. The undo must therefore insert S1 between S0
    // and S2; appending it would leave S2 at 1.
    QVERIFY(m_test->executeCommand(new QRemoveStandardCurveCommand(m_experiment, experiments(), 1)));
    QCOMPARE(experiment().curveCount(), 2);
    QCOMPARE(m_test->auditTrail()->entry(0).before().toString(), QStringLiteral("S1"));
    // The audit trail writes "---" where no curve is left.
    QCOMPARE(m_test->auditTrail()->entry(0).after().toString(), QStringLiteral("---"));
    m_test->undoStack()->undo();
    QCOMPARE(experiment().curveCount(), 3);
    QCOMPARE(experiment().curves().at(1).standardName(), QStringLiteral("S1"));
    QCOMPARE(experiment().curves().at(1).fitMap(), before.curves().at(1).fitMap());
    QCOMPARE(experiment().curveColor(1), QColor(Qt::red));
    QCOMPARE(experiment().sampleGroups(1), before.sampleGroups(1));
    QCOMPARE(experiment().sampleGroupColors(1), before.sampleGroupColors(1));
}

void tst_ExperimentCommands::replaceCurveAndUndo()
{
    QVERIFY(m_test->executeCommand(new QReplaceStandardCurveCommand(
        m_experiment, experiments(), 0, QStringLiteral("S7"), { { 1, 4 } }, QColor(Qt::yellow), false)));
    QCOMPARE(experiment().curves().at(0).standardName(), QStringLiteral("S7"));
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.description(), QStringLiteral("Change Curve Parameters"));
    QCOMPARE(entry.before().toString(), QStringLiteral("S0"));
    QCOMPARE(entry.after().toString(), QStringLiteral("S7"));
    m_test->undoStack()->undo();
    QCOMPARE(experiment().curves().at(0).standardName(), QStringLiteral("S0"));
    // The parentheses keep the macro from splitting the map at its commas, since braces do not
    // protect them.
    QCOMPARE(experiment().curves().at(0).fitMap(), (CCurveFitMap { { 1, 0 } }));
    QCOMPARE(experiment().curveColor(0), QColor(Qt::blue));
}

void tst_ExperimentCommands::addSampleGroupAudit()
{
    // U2 and U3 are taken away without a command, so that adding U2 is a real change and its audit
    // entry is still the first.
    experiments()->removeSampleGroup(m_experiment, 1, QStringLiteral("U2"));
    experiments()->removeSampleGroup(m_experiment, 1, QStringLiteral("U3"));
    QVERIFY(m_test->executeCommand(
        new QAddSampleGroupCommand(m_experiment, experiments(), 1, QStringLiteral("U2"), QColor(Qt::cyan))));
    const AuditTrailEntry entry = m_test->auditTrail()->entry(0);
    QCOMPARE(entry.entity(), QStringLiteral("Exp"));
    // The entry is filed under the experiment's name, and the description ends with the curve's
    // standard name.
    QCOMPARE(entry.description(), QStringLiteral("Add Sample Group - S1"));
    QCOMPARE(entry.before().toString(), QStringLiteral("U1"));
    QCOMPARE(entry.after().toString(), QStringLiteral("U1, U2"));
    m_test->undoStack()->undo();
    QCOMPARE(experiment().sampleGroups(1), QStringList { QStringLiteral("U1") });
}

// U2 is paired with the curve already, so the command adds nothing, and its undo must not remove a
// group it did not add.
void tst_ExperimentCommands::addingAPairedGroupAgainKeepsItOnUndo()
{
    QVERIFY(m_test->executeCommand(
        new QAddSampleGroupCommand(m_experiment, experiments(), 1, QStringLiteral("U2"), QColor(Qt::cyan))));
    m_test->undoStack()->undo();
    QCOMPARE(experiment().sampleGroups(1), (QStringList { "U1", "U2", "U3" }));
}

void tst_ExperimentCommands::removeSampleGroupAndUndoKeepsOrder_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("after");
    // The line break separates two columns, the group to remove and the list left in the audit
    // trail.
    QTest::newRow("first") << "U1"
                           << "U2, U3";
    QTest::newRow("middle") << "U2"
                            << "U1, U3";
    QTest::newRow("last") << "U3"
                          << "U1, U2";
}

void tst_ExperimentCommands::removeSampleGroupAndUndoKeepsOrder()
{
    QFETCH(QString, group);
    QFETCH(QString, after);
    // Kept from before the removal: a group's colour has to return to the same position as its
    // name.
    const QList<QColor> colours = experiment().sampleGroupColors(1);
    QVERIFY(m_test->executeCommand(new QRemoveSampleGroupCommand(m_experiment, experiments(), 1, group)));
    QCOMPARE(m_test->auditTrail()->entry(0).description(), QStringLiteral("Remove Sample Group - S1"));
    QCOMPARE(m_test->auditTrail()->entry(0).before().toString(), QStringLiteral("U1, U2, U3"));
    QCOMPARE(m_test->auditTrail()->entry(0).after().toString(), after);
    // Removing U2 leaves "U1, U3", and the undo must put it back at position 1. Appending it would
    // give "U1, U3, U2".
    m_test->undoStack()->undo();
    QCOMPARE(experiment().sampleGroups(1), (QStringList { "U1", "U2", "U3" }));
    QCOMPARE(experiment().sampleGroupColors(1), colours);
}

void tst_ExperimentCommands::colourChangesAndUndo()
{
    QVERIFY(m_test->executeCommand(
        new QChangeCurveColorCommand(m_experiment, experiments(), 2, QColor(Qt::black))));
    QCOMPARE(experiment().curveColor(2), QColor(Qt::black));
    QVERIFY(m_test->executeCommand(new ChangeSampleGroupColorCommand(
        m_experiment, experiments(), 1, QStringLiteral("U2"), QColor(Qt::white))));
    QCOMPARE(experiment().sampleGroupColor(1, QStringLiteral("U2")), QColor(Qt::white));
    // The descriptions come in the order in which the commands ran.
    QCOMPARE(auditDescriptions(*m_test), (QStringList { "Change Curve Color", "Change Sample Group Color" }));
    // Undo goes backwards: the first call restores the group's colour, the second the curve's.
    m_test->undoStack()->undo();
    m_test->undoStack()->undo();
    QCOMPARE(experiment().curveColor(2), QColor(Qt::green));
    QCOMPARE(experiment().sampleGroupColor(1, QStringLiteral("U2")), QColor(4, 5, 6));
    // Setting the colour a curve has already is no edit.
    QVERIFY(!m_test->executeCommand(
        Commands::changeCurveColor(m_experiment, experiments(), 2, QColor(Qt::green))));
}

void tst_ExperimentCommands::removeExperimentAndUndo()
{
    const int second = experiments()->add(QStringLiteral("Second"));
    experiments()->add(QStringLiteral("Third"));
    // The ids in order with all three present. After the undo, the experiment must have its old id
    // as well as its old place.
    const QList<int> ids = experiments()->ids();
    QVERIFY(m_test->executeCommand(new QRemoveExperimentCommand(second, experiments())));
    QCOMPARE(experiments()->count(), 2);

    // Connected only after the removal, so the list holds nothing but the signals of the undo when
    // it is compared.
    QStringList order;
    connect(experiments(), &CTestDataManager::dataAdded, this,
        [&](int index) { order << QStringLiteral("dataAdded %1").arg(index); });
    connect(experiments(), &CTestDataManager::dataChanged, this,
        [&](int id) { order << QStringLiteral("dataChanged %1").arg(id); });
    m_test->undoStack()->undo();
    // dataAdded carries a position and dataChanged an id. The insertion has to be announced first,
    // so that listeners know of the experiment before they are told that it changed.
    QCOMPARE(
        order, (QStringList { QStringLiteral("dataAdded 1"), QStringLiteral("dataChanged %1").arg(second) }));
    QCOMPARE(experiments()->ids(), ids);
    QCOMPARE(experiments()->names(), (QStringList { "Exp", "Second", "Third" }));
    m_test->undoStack()->redo();
    QCOMPARE(experiments()->count(), 2);
}

// QColor and QUndoStack need no GUI application, so the tests run with a QCoreApplication.
QTEST_GUILESS_MAIN(tst_ExperimentCommands)
#include "tst_experimentcommands.moc"
