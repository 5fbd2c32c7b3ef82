#include "../DataClasses/FakeSecurityPolicy.h"
#include "CommandFixture.h"
#include "Commands.h"

#include <QTest>
#include <QUndoCommand>

#include <functional>

using namespace CommandFixture;

// What a view reaches through the one command header: edits that change nothing are not built,
// and each edit needs the permission of its kind.
class tst_CommandFacade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUpLikeTheProgram(); }

    void editsThatChangeNothingAreNotPushed();
    void permissionPerEdit_data();
    void permissionPerEdit();
};

void tst_CommandFacade::editsThatChangeNothingAreNotPushed()
{
    const QSharedPointer<CTest> test = newTest();
    const int plate = test->plates()->add(QStringLiteral("Plate 1"));
    const int analyte = test->analytes()->add(QStringLiteral("IL-6"));
    test->analytes()->setUnits(analyte, QStringLiteral("pg/mL"));
    QVERIFY(
        !Commands::groupWells(plate, QStringLiteral("G"), CGroupData::Unknown, {}, CReplicateData(), test));
    QVERIFY(!Commands::clearWells(plate, {}, test));
    QVERIFY(!Commands::selectOutliers(plate, {}, test->plates(), analyte));
    QVERIFY(!Commands::pasteWells(plate, {}, test->plates()));
    QVERIFY(!Commands::selectOutliersOnPlates({}, test->plates(), true));
    QVERIFY(
        !Commands::renameItem(plate, QStringLiteral("Plate 1"), QStringLiteral("Plate 1"), test->plates()));
    QVERIFY(!Commands::setUnits(analyte, test->analytes(), QStringLiteral("pg/mL")));
    QVERIFY(
        !Commands::renameAnalyte(QStringLiteral("IL-6"), QStringLiteral("IL-6"), analyte, test->analytes()));
    QVERIFY(!test->executeCommand(nullptr));
    QCOMPARE(test->undoStack()->count(), 0);

    std::unique_ptr<QUndoCommand> units(
        Commands::setUnits(analyte, test->analytes(), QStringLiteral("ng/mL")));
    QVERIFY(units);
    QCOMPARE(units->text(), QStringLiteral("Change Units of Measure"));
}

using Edit = std::function<QUndoCommand*(const QSharedPointer<CTest>&, int plate, int analyte)>;
Q_DECLARE_METATYPE(Edit)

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
        QUndoCommand* parent = Commands::compositeEdit(QStringLiteral("Modify Outliers"));
        Commands::selectOutliers(plate, { { CWellLocation(0, 0), true } }, test->plates(), analyte, parent);
        return parent;
    }) << int(SecurityPolicy::ExcludeData);
}

void tst_CommandFacade::permissionPerEdit()
{
    QFETCH(Edit, edit);
    QFETCH(int, needs);
    for (int refused : { int(SecurityPolicy::RunTests), int(SecurityPolicy::ExcludeData),
             int(SecurityPolicy::EditLayout), int(SecurityPolicy::AnalyzeData) }) {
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
