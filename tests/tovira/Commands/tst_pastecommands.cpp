/*
 * Runs the commands that paste wells and bulk values onto a plate, and compares groups, replicate
 * sets, curves and well values before and after undo. init() prepares a source plate with a small
 * standard group and an empty target plate. copiedWells() turns the source wells into a map from
 * target location to well data, which is the form the paste command takes. The bulk cases hand
 * over value maps instead and look mainly at what the undo gives back.
 */
#include "BulkUpdatePlateCommand.h"
#include "CommandFixture.h"
#include "QPasteWellDataCommand.h"

#include <QSignalSpy>
#include <QTest>

using namespace CommandFixture;

// The paste tests share the two plates and the analyte made in init(); each starts with a target
// plate without groups.
class tst_PasteCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }
    void init();
    void cleanup() { m_test.reset(); }

    void pasteGroupAndBlankWells();
    void pasteTwiceGivesTwoGroups();
    void pastedReplicatesStayApart();
    void undoOfPasteAnnouncesGroupsAndRestoresCurves();
    void bulkUndoGivesReplicatesTheirOwnValues();
    void bulkUndoOfSampleIdsOnly();
    void bulkUndoLeavesUnknownAnalyteAlone();

private:
    CPlates* plates() const { return m_test->plates(); }
    // The wells A1..C1 of the standard group S and the blank well D1 of plate A, pasted at E..H of column 5.
    QMap<CWellLocation, CWellData> copiedWells() const;

    QSharedPointer<CTest> m_test;
    // Ids in the current m_test, set by init(); -1 until then.
    int m_source = -1;
    int m_target = -1;
    int m_analyte = -1;
};

void tst_PasteCommands::init()
{
    m_test = newTest();
    m_analyte = m_test->analytes()->add(QStringLiteral("IL-6"));
    m_source = plates()->add(QStringLiteral("Plate A"));
    m_target = plates()->add(QStringLiteral("Plate B"));
    // The bounds are first row, last row, first column, last column, so this is A1 to C1. D1 stays
    // out of the group and serves as the blank well of the copy.
    group(*m_test, m_source, wells(0, 2, 0, 0), CGroupData::Standard, QStringLiteral("S"));
    for (int row = 0; row < 3; ++row) {
        // Each well gets its own replicate set, 1 to 3, and its own values, so a mix-up of wells
        // shows: the concentrations are 100, 50 and about 33.3, the sample ids std0 to std2.
        plates()->setReplicateGroup(m_source, CWellLocation(row, 0), row + 1);
        plates()->setExpectedConcentration(m_source, CWellLocation(row, 0), 100.0 / (row + 1), m_analyte);
        plates()->setSampleId(m_source, CWellLocation(row, 0), QStringLiteral("std%1").arg(row));
    }
}

QMap<CWellLocation, CWellData> tst_PasteCommands::copiedWells() const
{
    const CPlateData* source = plates()->byId(m_source);
    QMap<CWellLocation, CWellData> pasted;
    // The fourth row takes in the blank D1. Each well moves down 4 rows and across 4 columns, so
    // A1 lands on E5 and D1 on H5.
    for (int row = 0; row < 4; ++row)
        pasted.insert(CWellLocation(row + 4, 4), source->well(CWellLocation(row, 0)));
    return pasted;
}

void tst_PasteCommands::pasteGroupAndBlankWells()
{
    // H5 is the only well of U, and the blank well is pasted on it. That leaves U without wells,
    // and the group has to disappear from the list of names.
    group(*m_test, m_target, { CWellLocation(7, 4) }, CGroupData::Unknown, QStringLiteral("U"));
    plates()->setSampleId(m_target, CWellLocation(7, 4), QStringLiteral("old"));
    auto* command = new QPasteWellDataCommand(m_target, copiedWells(), plates());
    // The description is available before the command has run, and it names the target wells, not
    // the source ones.
    QCOMPARE(command->auditDescription(), QStringLiteral("Pasted onto 4 wells: E5, F5, G5, H5"));
    QVERIFY(m_test->executeCommand(command));

    const CPlateData* target = plates()->byId(m_target);
    // The name S is in use on the source plate, so the pasted wells form a group of their own
    // under a new name and do not join S.
    const CGroupData copy = plates()->group(QStringLiteral("S - Copy"));
    QCOMPARE(copy.type(), int(CGroupData::Standard));
    QCOMPARE(target->wellsInGroup(copy), wells(4, 6, 4, 4));
    QCOMPARE(target->well(CWellLocation(7, 4)).group().type(), int(CGroupData::Blank));
    // F5 came from B1, which has 100 / 2 = 50; G5 came from C1 with the sample id std2.
    QCOMPARE(target->well(CWellLocation(5, 4)).expectedConcentration(m_analyte), 50.0);
    QCOMPARE(target->well(CWellLocation(6, 4)).sampleId(), QStringLiteral("std2"));
    QVERIFY(!plates()->groupNames().contains(QStringLiteral("U")));
    QCOMPARE(m_test->auditTrail()->entry(0).entity(), QStringLiteral("Plate B"));
}

void tst_PasteCommands::pasteTwiceGivesTwoGroups()
{
    QVERIFY(m_test->executeCommand(new QPasteWellDataCommand(m_target, copiedWells(), plates())));
    QMap<CWellLocation, CWellData> again;
    const QMap<CWellLocation, CWellData> first = copiedWells();
    // The same source wells are moved to column 9, keeping their rows, so the second paste does
    // not overwrite the first and both copies exist together.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        again.insert(CWellLocation(it.key().row(), 8), it.value());
    QVERIFY(m_test->executeCommand(new QPasteWellDataCommand(m_target, again, plates())));
    QVERIFY(plates()->groupNames().contains(QStringLiteral("S - Copy")));
    // The first copy has taken "S - Copy", so the next one gets a number added.
    QVERIFY(plates()->groupNames().contains(QStringLiteral("S - Copy 1")));
}

void tst_PasteCommands::pastedReplicatesStayApart()
{
    // Replicate set 1 on the target already; the pasted sets must not join it.
    group(*m_test, m_target, wells(0, 1, 0, 0), CGroupData::Unknown, QStringLiteral("U"));
    // A1 and B1 form set 1, the same number that the pasted E5 brings along from the source plate.
    plates()->setReplicateGroup(m_target, CWellLocation(0, 0), 1);
    plates()->setReplicateGroup(m_target, CWellLocation(1, 0), 1);
    QMap<CWellLocation, CWellData> pasted = copiedWells();
    // The blank well is left out, as it has no part in the replicate check.
    pasted.remove(CWellLocation(7, 4));
    // 0 means that the well is in no replicate set. It replaces the 3 that the source well had.
    pasted[CWellLocation(6, 4)].setReplicateGroup(0);
    QVERIFY(m_test->executeCommand(new QPasteWellDataCommand(m_target, pasted, plates())));
    const CPlateData* target = plates()->byId(m_target);
    // replicateWells() leaves out the well asked about, so B1 alone is expected. Had E5 kept its
    // number 1, it would be listed here too.
    QCOMPARE(target->replicateWells(CWellLocation(0, 0)), QList<CWellLocation> { CWellLocation(1, 0) });
    // E5 and F5 came from different sets and may be renumbered, but not to the same number, so the
    // test compares them with each other and not with fixed values.
    QVERIFY(target->well(CWellLocation(4, 4)).replicateGroup()
        != target->well(CWellLocation(5, 4)).replicateGroup());
    // A well without a set must stay without one: giving it a new number would make it look like a
    // replicate.
    QCOMPARE(target->well(CWellLocation(6, 4)).replicateGroup(), 0);
}

void tst_PasteCommands::undoOfPasteAnnouncesGroupsAndRestoresCurves()
{
    // T covers E5 to H5, just the wells that the paste overwrites, so the paste removes the whole
    // group and with it the curve built on it.
    group(*m_test, m_target, wells(4, 7, 4, 4), CGroupData::Standard, QStringLiteral("T"));
    CExperiments* experiments = m_test->experiments();
    const int experiment = experiments->add(QStringLiteral("Exp"));
    experiments->appendCurve(experiment, QStringLiteral("T"), { { m_analyte, 1 } }, QColor(Qt::red), true);
    experiments->addSampleGroup(experiment, 0, QStringLiteral("S"), QColor(Qt::blue));
    // The data is copied, as byId() gives a pointer to the live experiment, which the paste is
    // about to change.
    const CExperimentData before = *experiments->byId(experiment);

    QVERIFY(m_test->executeCommand(new QPasteWellDataCommand(m_target, copiedWells(), plates())));
    QCOMPARE(experiments->byId(experiment)->curveCount(), 0);

    // The spies start after the paste, so they count the signals of the undo only: T returns and
    // the copy leaves.
    QSignalSpy added(plates(), &CPlates::groupAdded);
    QSignalSpy removed(plates(), &CPlates::groupRemoved);
    m_test->undoStack()->undo();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(1).value<CGroupData>().name(), QStringLiteral("T"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("S - Copy"));
    const CExperimentData after = *experiments->byId(experiment);
    QCOMPARE(after.curveCount(), 1);
    // The curve must come back complete, with its fit, its sample groups and their colours, and
    // not as a new curve under the old name.
    QCOMPARE(after.curves().at(0).fitMap(), before.curves().at(0).fitMap());
    QCOMPARE(after.sampleGroups(0), before.sampleGroups(0));
    QCOMPARE(after.sampleGroupColors(0), before.sampleGroupColors(0));
    QCOMPARE(m_test->auditTrail()->count(), 0);
}

void tst_PasteCommands::bulkUndoGivesReplicatesTheirOwnValues()
{
    const QList<CWellLocation> set = wells(0, 2, 6, 6);
    // The values are written to the plate data itself, and the three wells of set 4 end up
    // different from one another: concentrations 1, 2, 3 and dilutions 2, 3, 4.
    CPlateData* target = plates()->editableById(m_target);
    for (int i = 0; i < set.size(); ++i) {
        plates()->setReplicateGroup(m_target, set.at(i), 4);
        target->setExpectedConcentration(set.at(i), 1.0 + i, m_analyte);
        target->setDilutionFactor(set.at(i), 2.0 + i, m_analyte);
        target->setSampleId(set.at(i), QStringLiteral("own%1").arg(i));
    }
    // Copies of the three wells, since the command changes the originals.
    const QList<CWellData> before { target->well(set.at(0)), target->well(set.at(1)),
        target->well(set.at(2)) };
    PlateValueMaps values;
    // Values are given for the first well alone; the check on the third well shows that they reach
    // the whole replicate set.
    values.setExpectedConcentration(m_analyte, set.at(0), 40.0);
    values.setDilutionFactor(m_analyte, set.at(0), 8.0);
    values.setSampleId(set.at(0), QStringLiteral("pasted"));
    QVERIFY(m_test->executeCommand(new BulkUpdatePlateCommand(m_target, values, m_test)));
    QCOMPARE(plates()->byId(m_target)->well(set.at(2)).expectedConcentration(m_analyte), 40.0);
    // The bulk command writes no audit entry of its own.
    QCOMPARE(m_test->auditTrail()->count(), 0);
    m_test->undoStack()->undo();
    // Undo has to remember each well by itself. Putting the first well's old value back would
    // spread 1.0 over the set, while the others had 2.0 and 3.0.
    for (int i = 0; i < set.size(); ++i)
        QCOMPARE(plates()->byId(m_target)->well(set.at(i)), before.at(i));
}

void tst_PasteCommands::bulkUndoOfSampleIdsOnly()
{
    // A1 has an id to return to and B1 has none, so the undo must both restore an old text and go
    // back to an empty one.
    plates()->setSampleId(m_target, CWellLocation(0, 0), QStringLiteral("keep"));
    PlateValueMaps values;
    values.setSampleId(CWellLocation(0, 0), QStringLiteral("a"));
    values.setSampleId(CWellLocation(1, 0), QStringLiteral("b"));
    QVERIFY(m_test->executeCommand(new BulkUpdatePlateCommand(m_target, values, m_test)));
    QCOMPARE(plates()->byId(m_target)->well(CWellLocation(1, 0)).sampleId(), QStringLiteral("b"));
    m_test->undoStack()->undo();
    QCOMPARE(plates()->byId(m_target)->well(CWellLocation(0, 0)).sampleId(), QStringLiteral("keep"));
    QCOMPARE(plates()->byId(m_target)->well(CWellLocation(1, 0)).sampleId(), QString());
}

void tst_PasteCommands::bulkUndoLeavesUnknownAnalyteAlone()
{
    PlateValueMaps values;
    values.setExpectedConcentration(m_analyte, CWellLocation(0, 0), 3.0);
    // Only one analyte was added, and 77 is used as an id that none has. The command is still
    // accepted, and its undo must cope with a value that has no analyte.
    values.setExpectedConcentration(77, CWellLocation(0, 0), 9.0);
    QVERIFY(m_test->executeCommand(new BulkUpdatePlateCommand(m_target, values, m_test)));
    m_test->undoStack()->undo();
    const CWellData well = plates()->byId(m_target)->well(CWellLocation(0, 0));
    // The well had no concentration for the known analyte before, which reads as 0.0, so the 3.0
    // has to be gone.
    QCOMPARE(well.expectedConcentration(m_analyte), 0.0);
}

QTEST_GUILESS_MAIN(tst_PasteCommands)
#include "tst_pastecommands.moc"
