// The experiment tree mirrors the experiments manager row for row, whoever edits it, and makes its
// own edits (rename, remove, add, drops, optimise) as one command each, refused commands included.

#include "../common/PermissionPolicy.h"
#include "../common/PotencyFixture.h"
#include "CustomDataRole.h"
#include "DragDropGroup.h"
#include "QExperimentsTreeModel.h"
#include "QStandardCurveTreeModel.h"

#include "CTestDataManager.h"
#include "Commands.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace TestDocumentFixture;

namespace {

// Every row as "experiment", "experiment/curve" or "experiment/curve/group", in tree order.
QStringList rowsOfModel(
    const QAbstractItemModel& model, const QModelIndex& parent = {}, const QString& path = {})
{
    // An invalid parent stands for the root, and an empty path marks the top level, where no slash
    // is put in front of the name.
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString name = path.isEmpty() ? index.data().toString() : path + '/' + index.data().toString();
        // Each row is followed at once by its descendants, and the full path is passed down, so
        // groups of the same name under different curves stay distinct in the list.
        rows << name << rowsOfModel(model, index, name);
    }
    return rows;
}

// The same listing read from the experiments manager: what the tree must show.
QStringList rowsOfManager(const CTest& test)
{
    // The three nested loops visit experiment, curve and group in the order of the recursion in
    // rowsOfModel(), so two equal lists prove the same order as well as the same names.
    QStringList rows;
    for (int i = 0; i < test.experiments()->count(); ++i) {
        const CExperimentData* experiment = test.experiments()->at(i);
        rows << experiment->name();
        for (const ExperimentCurve& curve : experiment->curves()) {
            rows << experiment->name() + '/' + curve.standardName();
            for (const QString& group : curve.sampleGroups())
                rows << experiment->name() + '/' + curve.standardName() + '/' + group;
        }
    }
    return rows;
}

// QIcon has no comparison, so icons are drawn at one fixed size and compared as images. An icon
// without a pixmap gives a null image, and two null images are equal; mirrorsTheManager()
// therefore checks that the potency icon really loads.
QImage imageOf(const QVariant& icon)
{
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

bool showsIcon(const QModelIndex& index, const QString& path)
{
    return imageOf(index.data(Qt::DecorationRole)) == QIcon(path).pixmap(16, 16).toImage();
}

const QString starIcon = QStringLiteral(":/resources/icons8-star-filled-48.png");
const QString potencyIcon = QStringLiteral(":/resources/Line Chart-48.png");

// Walks down one level per number: { 1, 0 } is the first curve of the second experiment, and an
// empty list gives the invalid index, which is the root. The path must name existing rows, because
// an invalid index halfway would make the next step start at the root again.
QModelIndex indexAt(const QAbstractItemModel& model, const QList<int>& path)
{
    QModelIndex index;
    for (int row : path)
        index = model.index(row, 0, index);
    return index;
}

// The shared document under a policy that grants or refuses permission 104.
QSharedPointer<CTest> buildWithLayoutPermission(bool editLayout)
{
    auto policy = QSharedPointer<PermissionPolicy>::create();
    // Set before the document is built, so the permission holds from the start;
    // refusedRemovalKeepsTheRow() withdraws it later instead.
    policy->setPermission(SecurityPolicy::EditLayout, editLayout);
    return build(policy);
}

// The caller owns the data. Neither canDropMimeData() nor dropMimeData() takes it over, so passing
// get() is enough, even on a temporary, which lives until the end of the full expression.
std::unique_ptr<QMimeData> groupDrag(const QString& name)
{
    return std::unique_ptr<QMimeData>(DragDropGroup::pack(name));
}

// Climbs from the index to the root and puts each row number in front: the third group of the
// first curve in the second experiment becomes "/1/0/2", and an invalid index becomes "/". As
// plain text the place can still be compared after the rows have moved, when a stored index would
// be stale.
QString pathOf(const QModelIndex& index)
{
    QStringList rows;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        rows.prepend(QString::number(at.row()));
    return QLatin1Char('/') + rows.join(QLatin1Char('/'));
}

// Every row insertion, removal and change the model announces, in order, as text.
class ModelLog : public QObject
{
public:
    QStringList entries;

    // The log is the context object of each connection, so the connections end with it. The insert
    // and remove signals arrive once the model has finished the change; removing the second
    // experiment, for example, is logged as "removed / 1-1".
    explicit ModelLog(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                entries << QStringLiteral("inserted %1 %2-%3").arg(pathOf(parent)).arg(first).arg(last);
            });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                entries << QStringLiteral("removed %1 %2-%3").arg(pathOf(parent)).arg(first).arg(last);
            });
        // Roles are written as numbers, so a new decoration on the first curve of the second
        // experiment reads "changed /1/0 /1/0 1". An empty role list, which in Qt means that all
        // roles may have changed, leaves the end of the entry blank.
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                QStringList names;
                for (int role : roles)
                    names << QString::number(role);
                entries << QStringLiteral("changed %1 %2 %3").arg(pathOf(from), pathOf(to), names.join(','));
            });
        // A reset is logged too, so a model that rebuilt itself on undo or redo could not pass for
        // one that moves single rows.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries << QStringLiteral("reset"); });
    }
};

// Each experiment row shows the icon of its experiment's type.
bool iconsMatchTypes(const QAbstractItemModel& model, const CTest& test)
{
    // Model rows are used as positions in the manager, so callers compare the row lists first. The
    // inequality tests both directions: a potency experiment must show the icon and any other type
    // must not.
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool potency = test.experiments()->at(row)->type() == CExperimentData::RelativePotency;
        if (showsIcon(model.index(row, 0), potencyIcon) != potency)
            return false;
    }
    return true;
}

} // namespace

// Each test builds its own document and model, so no edit carries over to another test or data
// row. The usual pattern is to edit through the model or by a command, compare rowsOfModel() with
// rowsOfManager(), and then undo and compare again.
class QExperimentsTreeModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void mirrorsTheManager();
    void followsEditsMadeElsewhere();
    void referenceStar();
    void addExperiment_data();
    void addExperiment();
    void rename_data();
    void rename();
    void removeRows_data();
    void removeRows();
    void refusedRemovalKeepsTheRow();
    void canDrop_data();
    void canDrop();
    void drop_data();
    void drop();
    void flags_data();
    void flags();
    void optimise_data();
    void optimise();
    void standardOnPlate();
    void editUndoAndRedoTakeOnePath_data();
    void editUndoAndRedoTakeOnePath();
    void bothTreesTakeTheSameDrops();
};

void QExperimentsTreeModelTest::mirrorsTheManager()
{
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    // The tester checks the model's structure on creation and again on its signals. In QtTest mode
    // a broken rule, such as a wrong parent or an insertion that was not announced, fails the
    // running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    const QModelIndex first = model.index(0, 0);
    QCOMPARE(first.data(Qt::EditRole).toString(), experimentName());
    // Only an experiment's name can be edited, so a curve row has no value to offer an editor.
    QVERIFY(!model.index(0, 0, first).data(Qt::EditRole).isValid());
    // Guards the two icon checks that follow, which would mean nothing with an icon that failed to
    // load.
    QVERIFY(!QIcon(potencyIcon).isNull());
    QVERIFY(showsIcon(model.index(1, 0), potencyIcon));
    QVERIFY(!showsIcon(first, potencyIcon));
    QCOMPARE(model.mimeTypes(), QStringList { QStringLiteral("DragDropGroup") });
}

// Undo, redo and the edits of other views reach the tree through the manager's signals.
void QExperimentsTreeModelTest::followsEditsMadeElsewhere()
{
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CExperiments* experiments = test->experiments();
    // The order matters. The experiment starts with one curve, so curve 1 in the second command
    // exists only after the first has run, and the experiment itself goes last because the earlier
    // commands address it.
    const QList<QUndoCommand*> edits {
        Commands::addStandardCurve(
            experiment, experiments, standard384(), test->analytes()->defaultFitMap(), true),
        Commands::addSampleGroup(experiment, experiments, 1, control384(), Qt::red),
        Commands::removeSampleGroup(experiment, experiments, 0, control96()),
        Commands::removeStandardCurve(potencyExperiment, experiments, 1),
        Commands::renameItem(experiment, experimentName(), QStringLiteral("Renamed"), experiments),
        Commands::addExperiment(experiments, CExperimentData::RelativePotency),
        Commands::removeExperiment(experiment, experiments),
    };
    for (QUndoCommand* edit : edits) {
        QVERIFY(test->executeCommand(edit));
        // Compared after every single command, so a row that goes wrong is caught at the edit that
        // caused it and not hidden by a later one.
        QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    }
    // A renamed standard group is renamed in every curve (dataChanged only).
    QVERIFY(test->executeCommand(
        Commands::renameGroup(plate96, test1(), QStringLiteral("Test One"), test->plates())));
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    // Takes the whole history back one step at a time, so each state in between is checked and not
    // just the first one.
    while (test->undoStack()->canUndo()) {
        test->undoStack()->undo();
        QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    }
    // Runs the same commands forward again; this time the rows of removed and restored experiments
    // come from the undo stack and not from a first execution.
    while (test->undoStack()->canRedo()) {
        test->undoStack()->redo();
        QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    }
}

// The first curve of a relative-potency experiment carries the star, and only that one.
void QExperimentsTreeModelTest::referenceStar()
{
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    // These indexes are kept across the removal and the undo below. That works because only curve
    // rows change, while the two experiment rows stay where they are.
    const QModelIndex potency = model.index(1, 0);
    const QModelIndex quantitative = model.index(0, 0);
    // Gives one answer per curve row, so a comparison with a list also checks the number of
    // curves.
    auto stars = [&](const QModelIndex& experimentIndex) {
        QList<bool> result;
        for (int row = 0; row < model.rowCount(experimentIndex); ++row)
            result << showsIcon(model.index(row, 0, experimentIndex), starIcon);
        return result;
    };
    QCOMPARE(stars(potency), (QList<bool> { true, false, false, false }));
    QCOMPARE(stars(quantitative), (QList<bool> { false }));

    // Created just before the removal, so it counts the changes of that command alone.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Removes the reference itself: the second curve moves up to row 0 and has to take over the
    // star. The removed row is announced by rowsRemoved, which leaves a single dataChanged for the
    // new first curve.
    QVERIFY(test->executeCommand(Commands::removeStandardCurve(potencyExperiment, test->experiments(), 0)));
    QCOMPARE(stars(potency), (QList<bool> { true, false, false }));
    // Only the new first curve changed its decoration.
    QCOMPARE(changes.count(), 1);
    // Arguments 0 and 2 of dataChanged are the first changed index and the list of roles.
    QCOMPARE(changes.first().at(0).toModelIndex(), model.index(0, 0, potency));
    QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int> { Qt::DecorationRole });
    test->undoStack()->undo();
    QCOMPARE(stars(potency), (QList<bool> { true, false, false, false }));
    QCOMPARE(model.index(0, 0, potency).data().toString(), reference());
}

void QExperimentsTreeModelTest::addExperiment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<bool>("potencyIcon");
    QTest::newRow("quantitative") << int(CExperimentData::Quantitative)
                                  << QStringLiteral("Add Experiment (Quantitative)") << false;
    QTest::newRow("relative potency") << int(CExperimentData::RelativePotency)
                                      << QStringLiteral("Add Experiment (Relative Potency)") << true;
}

void QExperimentsTreeModelTest::addExperiment()
{
    QFETCH(int, type);
    QFETCH(QString, undoText);
    QFETCH(bool, potencyIcon);
    const auto test = build();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(model.addExperiment(type));
    QCOMPARE(inserted.count(), 1);
    // The document from build() holds one experiment, so the new one is expected at row 1;
    // buildWithPotency() would start with two.
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex added = model.index(1, 0);
    QCOMPARE(added.data().toString(), test->experiments()->at(1)->name());
    QCOMPARE(test->experiments()->at(1)->type(), type);
    // The fetched bool hides the constant of the same name, so the icon path has to be reached
    // through the global scope.
    QCOMPARE(showsIcon(added, ::potencyIcon), potencyIcon);
    QCOMPARE(test->undoStack()->undoText(), undoText);
    test->undoStack()->undo();
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    QCOMPARE(model.rowCount(), 1);
}

// A row that is not accepted must return false, push no command and leave the old name under both
// roles.
void QExperimentsTreeModelTest::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ordinary") << QStringLiteral("Run A") << int(Qt::EditRole) << true;
    QTest::newRow("display role") << QStringLiteral("Run A") << int(Qt::DisplayRole) << true;
    // The two rows mark the limit: 99 characters are the longest name accepted and 100 are already
    // refused.
    QTest::newRow("99 characters") << QString(99, QLatin1Char('x')) << int(Qt::EditRole) << true;
    QTest::newRow("100 characters") << QString(100, QLatin1Char('x')) << int(Qt::EditRole) << false;
    QTest::newRow("empty") << QString() << int(Qt::EditRole) << false;
    // Nothing would change, so no command is made and the answer is false, just as for a refused
    // name.
    QTest::newRow("unchanged") << experimentName() << int(Qt::EditRole) << false;
    QTest::newRow("another experiment's name") << potencyExperimentName() << int(Qt::EditRole) << false;
    // The comparison with other experiments respects case, so the upper-case form of a taken name
    // is free.
    QTest::newRow("other case of another name")
        << potencyExperimentName().toUpper() << int(Qt::EditRole) << true;
    QTest::newRow("decoration role") << QStringLiteral("Run A") << int(Qt::DecorationRole) << false;
}

void QExperimentsTreeModelTest::rename()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(model.setData(index, name, role), accepted);
    const QString expected = accepted ? name : experimentName();
    QCOMPARE(test->experiments()->byId(experiment)->name(), expected);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), expected);
    QCOMPARE(index.data(Qt::EditRole).toString(), expected);
    QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
    // The other experiment must keep its name, which counts most in the rows that try to take it.
    QCOMPARE(test->experiments()->byId(potencyExperiment)->name(), potencyExperimentName());
    if (accepted) {
        QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Rename"));
        test->undoStack()->undo();
        QCOMPARE(index.data().toString(), experimentName());
    }
}

// The last number of a path is the row to remove, and those before it lead to its parent.
void QExperimentsTreeModelTest::removeRows_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("experiment") << QList<int> { 1 } << 1 << QStringLiteral("Remove Experiment");
    QTest::newRow("curve") << QList<int> { 1, 0 } << 1 << QStringLiteral("Remove Standard Curve");
    QTest::newRow("sample group") << QList<int> { 0, 0, 1 } << 1 << QStringLiteral("Remove Sample Group");
    // The second experiment has four curves, so three could be removed from row 1 on. The model
    // takes just the first of them and still answers true.
    QTest::newRow("count 3 removes one")
        << QList<int> { 1, 1 } << 3 << QStringLiteral("Remove Standard Curve");
}

void QExperimentsTreeModelTest::removeRows()
{
    QFETCH(QList<int>, path);
    QFETCH(int, count);
    QFETCH(QString, undoText);
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = rowsOfModel(model);
    // Cuts the last number off: { 1, 0 } leaves { 1 }, the experiment, and { 1 } leaves an empty
    // path, the root.
    const QModelIndex parent = indexAt(model, path.mid(0, path.size() - 1));
    // Read before the removal, because afterwards the same row shows its successor or nothing.
    const QString removed = model.index(path.last(), 0, parent).data().toString();
    const int rowsBefore = model.rowCount(parent);

    QVERIFY(model.removeRows(path.last(), count, parent));
    QCOMPARE(model.rowCount(parent), rowsBefore - 1);
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->undoText(), undoText);
    // Searches all remaining rows joined into one text, so the removed name may not survive even
    // as part of another. A new data row has to pick a name that occurs nowhere else in the tree.
    QVERIFY(!rowsOfModel(model).join('|').contains(removed));

    test->undoStack()->undo();
    QCOMPARE(rowsOfModel(model), before);
}

// The test refuses the command (no permission 104): the row stays and the answer is false.
void QExperimentsTreeModelTest::refusedRemovalKeepsTheRow()
{
    auto policy = QSharedPointer<PermissionPolicy>::create();
    const auto test = buildWithPotency(policy);
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Withdrawn after the model exists, so the test fails if the model only asked for the
    // permission once, when it was created.
    policy->refuse(SecurityPolicy::EditLayout);
    const QStringList before = rowsOfModel(model);
    // The first three calls try one row on each level: an experiment, a curve and a sample group.
    // Row 7 does not exist and would be refused with the permission as well.
    QVERIFY(!model.removeRows(0, 1, {}));
    QVERIFY(!model.removeRows(0, 1, model.index(1, 0)));
    QVERIFY(!model.removeRows(0, 1, model.index(0, 0, model.index(0, 0))));
    QVERIFY(!model.removeRows(7, 1, {}));
    QVERIFY(!model.addExperiment(CExperimentData::Quantitative));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("Run A")));
    QCOMPARE(rowsOfModel(model), before);
    // The manager is compared with the listing taken from the model, so a refusal that hid an edit
    // from the tree alone would show here.
    QCOMPARE(rowsOfManager(*test), before);
    QCOMPARE(test->undoStack()->count(), 0);
}

// Row and column follow Qt's drop convention: -1 and -1 mean a drop directly on the parent, while
// a row of 0 or more means a place between its children.
void QExperimentsTreeModelTest::canDrop_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("parentPath");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editLayout");
    QTest::addColumn<bool>("accepted");
    const QList<int> experimentRow { 0 };
    const QList<int> curveRow { 0, 0 };
    QTest::newRow("unused standard on experiment")
        << standard384() << experimentRow << -1 << -1 << true << true;
    // The position among the curves does not matter for a standard, so a drop in front of the
    // first curve is accepted too.
    QTest::newRow("unused standard between curves")
        << standard384() << experimentRow << 0 << 0 << true << true;
    QTest::newRow("standard already used") << standard96() << experimentRow << -1 << -1 << true << false;
    QTest::newRow("control on experiment") << control96() << experimentRow << -1 << -1 << true << false;
    QTest::newRow("without permission 104") << standard384() << experimentRow << -1 << -1 << false << false;
    // The same drop as the first row apart from the column, which alone makes it refused: the tree
    // has one column, so 1 is outside it.
    QTest::newRow("second column") << standard384() << experimentRow << -1 << 1 << true << false;
    QTest::newRow("group onto curve") << control384() << curveRow << -1 << -1 << true << true;
    // The curve holds three groups, so row 3 is the place after the last one. Groups can only be
    // added at the end, which is why row 1 in the next line is refused.
    QTest::newRow("group after last group") << control384() << curveRow << 3 << 0 << true << true;
    QTest::newRow("group between groups") << control384() << curveRow << 1 << 0 << true << false;
    QTest::newRow("group already on curve") << control96() << curveRow << -1 << -1 << true << false;
    // A standard may be measured as a sample on another standard's curve, so its type does not
    // keep it out.
    QTest::newRow("standard as group") << standard384() << curveRow << -1 << -1 << true << true;
    QTest::newRow("group no plate holds") << QStringLiteral("Ghost") << curveRow << -1 << -1 << true << false;
    QTest::newRow("onto a group row") << control384() << QList<int> { 0, 0, 0 } << -1 << -1 << true << false;
    // A drop never creates an experiment, so the root refuses a standard both in the empty area
    // and between two experiments.
    QTest::newRow("empty area") << standard384() << QList<int> {} << -1 << -1 << true << false;
    QTest::newRow("between experiments") << standard384() << QList<int> {} << 1 << 0 << true << false;
}

void QExperimentsTreeModelTest::canDrop()
{
    QFETCH(QString, group);
    QFETCH(QList<int>, parentPath);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, editLayout);
    QFETCH(bool, accepted);
    const auto test = buildWithLayoutPermission(editLayout);
    QExperimentsTreeModel model(test);
    const QModelIndex parent = indexAt(model, parentPath);
    const auto data = groupDrag(group);
    // The question has to come before the drop: once a group is on the experiment or curve, the
    // same question would be answered with false. The drop is also tried where it was refused, so
    // it has to make the same checks itself.
    QCOMPARE(model.canDropMimeData(data.get(), Qt::CopyAction, row, column, parent), accepted);
    QCOMPARE(model.dropMimeData(data.get(), Qt::CopyAction, row, column, parent), accepted);
    QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));

    // The format decides and not the content: plain text that spells the name of a standard is no
    // group drag.
    QMimeData text;
    text.setText(standard384());
    QVERIFY(!model.canDropMimeData(&text, Qt::CopyAction, -1, -1, model.index(0, 0)));
}

void QExperimentsTreeModelTest::drop_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("ontoCurve");
    QTest::addColumn<QStringList>("newRows");
    QTest::addColumn<QString>("undoText");
    // One drop yields two rows, because the new curve starts with the standard's own group as its
    // first sample group.
    QTest::newRow("standard becomes a curve")
        << standard384() << false
        << QStringList { experimentName() + "/" + standard384(),
               experimentName() + "/" + standard384() + "/" + standard384() }
        << QStringLiteral("Add Standard Curve");
    QTest::newRow("group joins a curve")
        << control384() << true << QStringList { experimentName() + "/" + standard96() + "/" + control384() }
        << QStringLiteral("Add Sample Group");
}

void QExperimentsTreeModelTest::drop()
{
    QFETCH(QString, group);
    QFETCH(bool, ontoCurve);
    QFETCH(QStringList, newRows);
    QFETCH(QString, undoText);
    const auto test = build();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = rowsOfModel(model);
    const QModelIndex parent = ontoCurve ? model.index(0, 0, model.index(0, 0)) : model.index(0, 0);
    const auto data = groupDrag(group);
    QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, parent));
    QStringList added = rowsOfModel(model);
    // Takes each old row out once, so the new rows remain in tree order. A row that went missing
    // would not be noticed here, but the undo below compares the full listing.
    for (const QString& row : before)
        added.removeOne(row);
    QCOMPARE(added, newRows);
    QCOMPARE(test->undoStack()->undoText(), undoText);
    const CExperimentData* experimentData = test->experiments()->byId(experiment);
    if (ontoCurve) {
        // The drag carries only a name, so the colour has to come from the type of the group, here
        // a control.
        QCOMPARE(experimentData->sampleGroupColor(0, group), CGroupData::colorForType(CGroupData::Control));
    } else {
        // A new curve is appended at the end and starts with the default fit of each analyte.
        QCOMPARE(experimentData->curves().last().fitMap(), test->analytes()->defaultFitMap());
    }
    test->undoStack()->undo();
    QCOMPARE(rowsOfModel(model), before);
}

// Without the permission a row loses editing and dropping but can still be selected; the root has
// nothing else to lose and ends at 0.
void QExperimentsTreeModelTest::flags_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<bool>("editLayout");
    QTest::addColumn<int>("expected");
    const int base = int(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    const int edit = int(Qt::ItemIsEditable);
    const int drop = int(Qt::ItemIsDropEnabled);
    QTest::newRow("experiment") << QList<int> { 0 } << true << (base | edit | drop);
    QTest::newRow("curve") << QList<int> { 0, 0 } << true << (base | drop);
    QTest::newRow("group") << QList<int> { 0, 0, 0 } << true << base;
    // The flag alone does not accept a drop: canDropMimeData() still decides, and it refuses
    // groups in the empty area.
    QTest::newRow("empty area") << QList<int> {} << true << drop;
    QTest::newRow("experiment read-only") << QList<int> { 0 } << false << base;
    QTest::newRow("curve read-only") << QList<int> { 0, 0 } << false << base;
    QTest::newRow("empty area read-only") << QList<int> {} << false << 0;
}

void QExperimentsTreeModelTest::flags()
{
    QFETCH(QList<int>, path);
    QFETCH(bool, editLayout);
    QFETCH(int, expected);
    QExperimentsTreeModel model(buildWithLayoutPermission(editLayout));
    QCOMPARE(int(model.flags(indexAt(model, path))), expected);
}

// The operation numbers belong to this test and are turned into calls by the switch in optimise().
void QExperimentsTreeModelTest::optimise_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("auto fit") << 0 << QStringLiteral("Optimize Curve Fit and Outliers");
    QTest::newRow("curve fit") << 1 << QStringLiteral("Optimize Curve Fit");
    QTest::newRow("outliers") << 2 << QStringLiteral("Optimize Outliers");
}

void QExperimentsTreeModelTest::optimise()
{
    QFETCH(int, operation);
    QFETCH(QString, undoText);
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    auto run = [&](int curveIndex, const QModelIndex& experimentIndex) {
        switch (operation) {
        case 0:
            return model.autoFitCurve(curveIndex, experimentIndex);
        case 1:
            return model.optimizeCurveFit(curveIndex, experimentIndex);
        default:
            return model.optimizeOutliers(curveIndex, experimentIndex);
        }
    };
    // Indexes that name no curve push nothing.
    QVERIFY(!run(0, QModelIndex()));
    // The potency experiment has curves 0 to 3, so 4 and -1 lie just outside on either side. The
    // last call passes a curve's index where an experiment's is expected.
    QVERIFY(!run(4, model.index(1, 0)));
    QVERIFY(!run(-1, model.index(1, 0)));
    QVERIFY(!run(0, model.index(0, 0, model.index(1, 0))));
    QCOMPARE(test->undoStack()->count(), 0);

    QVERIFY(run(1, model.index(1, 0)));
    // A command whose run changed nothing leaves the stack; one that stays is the curve's own.
    QVERIFY(test->undoStack()->count() <= 1);
    if (test->undoStack()->count() == 1)
        QCOMPARE(test->undoStack()->undoText(), undoText);
    QCOMPARE(rowsOfModel(model), rowsOfManager(*test));
}

// A curve on an external standard: no plate holds its group.
void QExperimentsTreeModelTest::standardOnPlate()
{
    const auto test = build();
    const auto other = build();
    // The standard comes from a second document built the same way. The prefix keeps the imported
    // name apart from this document's own standard, which is called the same.
    const QString external = test->plates()->importExternalStandard(
        standard384(), other->plates(), QMap<int, int> { { 12, il6 }, { 27, tnf } });
    QCOMPARE(external, QStringLiteral("Ext: ") + standard384());
    // Appended straight to the manager before the model is created, so the model finds the curve
    // when it first reads the experiments, and no command is involved.
    test->experiments()->appendCurve(
        experiment, external, test->analytes()->defaultFitMap(), Qt::blue, false);
    QExperimentsTreeModel model(test);
    // Curve 0 stands on a plate and curve 1 on the imported standard. Curve 2 does not exist, and
    // the last call names a curve row instead of an experiment; both get false and not an error.
    QVERIFY(model.isStandardOnPlate(0, model.index(0, 0)));
    QVERIFY(!model.isStandardOnPlate(1, model.index(0, 0)));
    QVERIFY(!model.isStandardOnPlate(2, model.index(0, 0)));
    QVERIFY(!model.isStandardOnPlate(0, model.index(0, 0, model.index(0, 0))));
}

// The numbers select the cases of the switch in the test; the last one is handled by its default
// branch.
void QExperimentsTreeModelTest::editUndoAndRedoTakeOnePath_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("rename") << 0;
    QTest::newRow("remove experiment") << 1;
    QTest::newRow("remove reference curve") << 2;
    QTest::newRow("remove sample group") << 3;
    QTest::newRow("add quantitative experiment") << 4;
    QTest::newRow("add relative-potency experiment") << 5;
    QTest::newRow("drop standard onto experiment") << 6;
    QTest::newRow("drop group onto curve") << 7;
}

// An edit made through the tree reaches its rows the way its undo and redo do: by the manager's
// signals, so the redo announces exactly what the edit did.
void QExperimentsTreeModelTest::editUndoAndRedoTakeOnePath()
{
    QFETCH(int, edit);
    const auto test = buildWithPotency();
    QExperimentsTreeModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = rowsOfManager(*test);
    QCOMPARE(rowsOfModel(model), before);

    // Connected before the edit, so the log holds everything that the edit announces from its
    // first signal on.
    ModelLog log(&model);
    const QModelIndex firstExperiment = model.index(0, 0);
    bool ran = false;
    switch (edit) {
    case 0:
        ran = model.setData(firstExperiment, QStringLiteral("Run A"));
        break;
    case 1:
        ran = model.removeRows(1, 1, {});
        break;
    case 2:
        ran = model.removeRows(0, 1, model.index(1, 0));
        break;
    case 3:
        ran = model.removeRows(1, 1, model.index(0, 0, firstExperiment));
        break;
    case 4:
        ran = model.addExperiment(CExperimentData::Quantitative);
        break;
    case 5:
        ran = model.addExperiment(CExperimentData::RelativePotency);
        break;
    case 6:
        ran = model.dropMimeData(groupDrag(standard384()).get(), Qt::CopyAction, -1, 0, firstExperiment);
        break;
    default:
        ran = model.dropMimeData(
            groupDrag(control384()).get(), Qt::CopyAction, -1, 0, model.index(0, 0, firstExperiment));
        break;
    }
    QVERIFY(ran);
    // One call on the model has to be one step for the user, or a single undo could not restore
    // the starting state below.
    QCOMPARE(test->undoStack()->count(), 1);
    const QStringList edited = rowsOfManager(*test);
    QVERIFY(edited != before);
    QCOMPARE(rowsOfModel(model), edited);
    // Inserting or removing an experiment shifts the rows behind it, and each icon has to move
    // along with its own experiment.
    QVERIFY(iconsMatchTypes(model, *test));
    const QStringList editLog = log.entries;
    // An empty log would make the comparison at the end pass without proving anything.
    QVERIFY(!editLog.isEmpty());

    test->undoStack()->undo();
    QCOMPARE(rowsOfManager(*test), before);
    QCOMPARE(rowsOfModel(model), before);
    QVERIFY(iconsMatchTypes(model, *test));

    // Drops the entries of the edit and the undo, so the log holds only what the redo announces.
    log.entries.clear();
    test->undoStack()->redo();
    QCOMPARE(rowsOfModel(model), edited);
    QVERIFY(iconsMatchTypes(model, *test));
    // Compares order, rows and roles: if the edit changed rows directly and was then told of them
    // by the manager too, it would log more than the redo.
    QCOMPARE(log.entries, editLog);
}

// The experiment list and the curve editor of one experiment accept the same group at the same
// place: the experiment row and the curve editor's empty area, a curve row in either.
void QExperimentsTreeModelTest::bothTreesTakeTheSameDrops()
{
    const auto test = build();
    const auto other = build();
    const QString external = test->plates()->importExternalStandard(
        standard384(), other->plates(), QMap<int, int> { { 12, il6 }, { 27, tnf } });
    QVERIFY(!external.isEmpty());
    // The two models share one document but have different roots: the curve editor shows a single
    // experiment, so its root matches the experiment row of the list and its top rows match that
    // experiment's curves.
    QExperimentsTreeModel list(test);
    QStandardCurveTreeModel curves(experiment, test);
    const QModelIndex listExperiment = list.index(0, 0);
    const QModelIndex listCurve = list.index(0, 0, listExperiment);
    const QModelIndex curveRow = curves.index(0, 0);
    QCOMPARE(curveRow.data().toString(), listCurve.data().toString());

    // Adds a name that no plate holds and an empty one, which both trees also have to treat alike.
    const QStringList names
        = test->plates()->allGroupNames() + QStringList { QStringLiteral("Ghost"), QString() };
    QVERIFY(names.contains(external));
    int accepted = 0;
    // Only questions are asked in these loops and nothing is dropped, so the document and the
    // indexes above stay as they are throughout.
    for (const QString& name : names) {
        const auto data = groupDrag(name);
        // Directly on the parent, before its first child, after that child, and behind the last of
        // the curve's three groups.
        for (int row : { -1, 0, 1, 3 }) {
            const bool ontoExperiment
                = list.canDropMimeData(data.get(), Qt::CopyAction, row, 0, listExperiment);
            QCOMPARE(
                curves.canDropMimeData(data.get(), Qt::CopyAction, row, 0, QModelIndex()), ontoExperiment);
            const bool ontoCurve = list.canDropMimeData(data.get(), Qt::CopyAction, row, 0, listCurve);
            QCOMPARE(curves.canDropMimeData(data.get(), Qt::CopyAction, row, 0, curveRow), ontoCurve);
            const bool ontoGroup
                = list.canDropMimeData(data.get(), Qt::CopyAction, row, 0, list.index(0, 0, listCurve));
            QCOMPARE(curves.canDropMimeData(data.get(), Qt::CopyAction, row, 0, curves.index(0, 0, curveRow)),
                ontoGroup);
            // The comparisons above would also hold if both models refused everything, so the
            // accepted places are counted and checked against a known total of 14.
            accepted += int(ontoExperiment) + int(ontoCurve) + int(ontoGroup);
        }
    }
    // Standard 2 and the external standard as curves at any of the four places, Standard 2, Control 2
    // and Unknown 2 at the two places at the end of the curve.
    QCOMPARE(accepted, 2 * 4 + 3 * 2);
}

// The icon checks draw pixmaps, which needs the GUI application object that this main() creates.
QTEST_MAIN(QExperimentsTreeModelTest)
#include "tst_qexperimentstreemodel.moc"
