// The curve tree of one experiment: rows and roles, the visibility cascade kept in the model, colour
// edits and drops as commands with their undo texts, the permission gate, group renames and removals,
// and the rows the report charts choose.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CStandardCurveTreeItem.h"
#include "CustomDataRole.h"
#include "DragDropGroup.h"
#include "QAuditTrail.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "SampleGroupSeries.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// Grants permission 104 a fixed number of times, then refuses it: the view's check passes and the
// test's own check, a moment later, does not.
class WithdrawnPolicy : public PermissionPolicy
{
public:
    // Counts down with each question about permission 104, so a test sets it again before each
    // attempt.
    int grants = 1;
    bool hasPermission(int code) override
    {
        // The base class is still asked, but its answer is dropped; the result comes from the next
        // line alone.
        PermissionPolicy::hasPermission(code);
        // The code is compared first, so questions about other permissions are granted without
        // using up a grant. With grants at 1, the first question about 104 sees 1 > 0 and passes,
        // and the second sees 0 > 0 and is refused.
        return code != SecurityPolicy::EditLayout || grants-- > 0;
    }
};

// Wraps the payload in an owner. When a test passes group(name).get() straight to a call, the
// temporary lives until that full statement ends, so the pointer is valid for the whole call.
std::unique_ptr<QMimeData> group(const QString& name)
{
    return std::unique_ptr<QMimeData>(DragDropGroup::pack(name));
}

// Lists the groups in row order, so comparing the result checks order as well as content. The
// parent index is taken in column 0, where the children hang.
QStringList childNames(const QAbstractItemModel& model, int curveRow)
{
    QStringList names;
    const QModelIndex curve = model.index(curveRow, 0);
    for (int i = 0; i < model.rowCount(curve); ++i)
        names.append(model.index(i, 0, curve).data().toString());
    return names;
}

} // namespace

// Each slot gets a document with two curves, a model on it and a tester that watches the model.
// Slots that need a single curve, another policy or no analytes build their own document and model
// and leave the members alone.
class tst_QStandardCurveTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void headerAndEmptyExperiment();
    void rowsAndTheirRoles();
    void flagsFollowPermission104_data();
    void flagsFollowPermission104();
    void visibilityCascadesWithoutACommand();
    void colourEditsAreCommands_data();
    void colourEditsAreCommands();
    void unchangedColourAndOtherColumnsChangeNothing();
    void refusedCommandIsReportedAsFailure();
    void drops_data();
    void drops();
    void dropsAddCurvesAndGroupsAsCommands();
    void renamedGroupRenamesEveryRowOnce();
    void removedGroupLeavesTheTree();
    void otherExperimentsAreIgnored();
    void rowsChosenForReports();
    void analyteAndItsUnits();
    void seriesFromARow();
    void testWithoutAnalytes();

private:
    // The members are destroyed in reverse order, so the tester goes before the model and the
    // model before this reference to the document, the same order that cleanup() uses.
    QSharedPointer<CTest> m_test;
    QSharedPointer<PermissionPolicy> m_policy;
    std::unique_ptr<QStandardCurveTreeModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_QStandardCurveTreeModel::init()
{
    m_policy = QSharedPointer<PermissionPolicy>::create();
    m_test = build(m_policy);
    addSecondCurve(*m_test);
    m_model = std::make_unique<QStandardCurveTreeModel>(experiment, m_test);
    // The tester checks the model's structure each time the model signals a change and reports a
    // breach as a failure of the running test, so every slot using this model also tests its row
    // insertions and removals.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// The tester watches the model and the model works on the document, so they are taken down in that
// order.
void tst_QStandardCurveTreeModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_test.reset();
}

void tst_QStandardCurveTreeModel::headerAndEmptyExperiment()
{
    const int empty = m_test->experiments()->add(QStringLiteral("Empty"));
    QStandardCurveTreeModel model(empty, m_test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);
    const QStringList headers { "Name", "Color", "Visible" };
    // Qt alignment flags as numbers: 0x81 is left (0x01) plus vertically centred (0x80), and 0x84
    // is horizontally centred (0x04) plus vertically centred. The visibility column is centred
    // because it holds only a check box.
    const QList<int> alignments { 0x81, 0x81, 0x84 };
    for (int section = 0; section < 3; ++section) {
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
        QCOMPARE(
            model.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), alignments.at(section));
    }
}

void tst_QStandardCurveTreeModel::rowsAndTheirRoles()
{
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->index(0, 0).data().toString(), standard96());
    QCOMPARE(m_model->index(0, 0).data(Qt::EditRole).toString(), standard96());
    QCOMPARE(m_model->index(1, 0).data().toString(), standard384());
    // The standard appears twice, as the curve row and again as the first group below it, since
    // its own points are a group that can be shown or hidden.
    QCOMPARE(childNames(*m_model, 0), (QStringList { standard96(), control96(), unknown96() }));
    QCOMPARE(childNames(*m_model, 1), (QStringList { standard384(), control384(), unknown384() }));

    const CExperimentData* data = m_test->experiments()->byId(experiment);
    const QModelIndex colour = m_model->index(1, 1);
    QCOMPARE(colour.data(CurveColorRole).value<QColor>(), secondCurveColor());
    const QPixmap swatch = colour.data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(swatch.size(), QSize(15, 15));
    // The middle pixel of the 15 by 15 swatch, well away from any border that might have another
    // colour.
    QCOMPARE(swatch.toImage().pixelColor(7, 7), secondCurveColor());
    // The control group is row 1 below the first curve, and the index is taken in the colour
    // column.
    const QModelIndex control = m_model->index(1, 1, m_model->index(0, 0));
    QCOMPARE(control.data(CurveColorRole).value<QColor>(), data->sampleGroupColor(0, control96()));
    // The line before compares the model with the document; this one pins the actual value, so a
    // wrong default shared by both would still be noticed.
    QCOMPARE(control.data(CurveColorRole).value<QColor>(), QColor(205, 205, 255));

    for (int row = 0; row < 2; ++row) {
        // 2 is Qt::Checked, so both curves start out visible.
        QCOMPARE(m_model->index(row, 2).data(Qt::CheckStateRole).toInt(), 2);
        QVERIFY(!m_model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        // The colour column speaks through its swatch alone; text here would be drawn beside it.
        QVERIFY(m_model->index(row, 1).data().toString().isEmpty());
    }
    // Sample-group rows carry their plate group's icon.
    const QIcon expected = m_test->plates()->group(unknown96()).icon();
    const QIcon icon = m_model->index(2, 0, m_model->index(0, 0)).data(Qt::DecorationRole).value<QIcon>();
    // QIcon has no comparison of its own, so both icons are rendered at one size and the images
    // compared.
    QCOMPARE(icon.pixmap(16).toImage(), expected.pixmap(16).toImage());
    QCOMPARE(m_model->index(0, 0).parent(), QModelIndex());
    // The child index is in column 1, but its parent has to be the curve in column 0, as Qt's tree
    // views expect.
    QCOMPARE(control.parent(), m_model->index(0, 0));
}

void tst_QStandardCurveTreeModel::flagsFollowPermission104_data()
{
    QTest::addColumn<bool>("granted");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

void tst_QStandardCurveTreeModel::flagsFollowPermission104()
{
    QFETCH(bool, granted);
    m_policy->setPermission(SecurityPolicy::EditLayout, granted);
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Runs the same checks on both levels: the invalid parent gives the second curve, the other
    // one the control group of the first curve.
    for (const QModelIndex& parent : { QModelIndex(), m_model->index(0, 0) }) {
        QCOMPARE(m_model->flags(m_model->index(1, 0, parent)), base);
        // Only the colour depends on the permission. The name is never editable here, and the
        // check box stays usable either way.
        QCOMPARE(m_model->flags(m_model->index(1, 1, parent)), granted ? base | Qt::ItemIsEditable : base);
        QCOMPARE(m_model->flags(m_model->index(1, 2, parent)), base | Qt::ItemIsUserCheckable);
    }
    // The flags of the invalid index stand for the empty area and the gaps between top rows, so
    // this is what lets a view offer a drop that adds a new curve.
    QCOMPARE(m_model->flags(QModelIndex()), granted ? Qt::ItemIsDropEnabled : Qt::NoItemFlags);
    QCOMPARE(m_model->mimeTypes(), QStringList { QStringLiteral("DragDropGroup") });

    // Without 104 nothing changes through the model; visibility is a view setting.
    QCOMPARE(m_model->setData(m_model->index(0, 1), QColor(Qt::black), Qt::EditRole), granted);
    // The control of the other plate is a group this curve lacks, so the permission is the only
    // thing that can refuse it.
    QCOMPARE(m_model->canDropMimeData(group(control384()).get(), Qt::CopyAction, -1, 0, m_model->index(0, 0)),
        granted);
    QVERIFY(m_model->setData(m_model->index(0, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    // Of the three calls above, only the colour edit makes a command. Asking about a drop changes
    // nothing, and the check box is not a document change, so the count is 1 with the permission
    // and 0 without.
    QCOMPARE(m_test->undoStack()->count(), granted ? 1 : 0);
}

void tst_QStandardCurveTreeModel::visibilityCascadesWithoutACommand()
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    const QModelIndex curve = m_model->index(0, 2);

    QVERIFY(m_model->setData(curve, int(Qt::Unchecked), Qt::CheckStateRole));
    // Three groups and the curve itself make four changed cells, while the charts are told to
    // redraw only once.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(curves.count(), 1);
    QVERIFY(!m_model->isCurveVisible(0));
    // The list holds visible groups only, so hiding all of them leaves it empty although the rows
    // are still in the tree.
    QVERIFY(m_model->sampleGroupNames(0).isEmpty());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_model->index(i, 2, m_model->index(0, 0)).data(Qt::CheckStateRole).toInt(), 0);
    // The curve's own change is signalled after those of its groups.
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), curve);

    // The same state again is no change.
    QVERIFY(!m_model->setData(curve, int(Qt::Unchecked), Qt::CheckStateRole));
    // Still the one signal from before: a repeated state returns false and causes no redraw.
    QCOMPARE(curves.count(), 1);

    // A group under a hidden curve: the group is checked, the curve stays hidden.
    QVERIFY(
        m_model->setData(m_model->index(1, 2, m_model->index(0, 0)), int(Qt::Checked), Qt::CheckStateRole));
    // The cascade runs downwards only. Showing a group does not show its curve, so a visible group
    // below a hidden curve is a valid state.
    QVERIFY(!m_model->isCurveVisible(0));
    QCOMPARE(m_model->sampleGroupNames(0), QStringList { control96() });

    // Checking the curve again checks all of its groups, including the two that were still hidden,
    // and does not bring back an earlier choice.
    QVERIFY(m_model->setData(curve, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(m_model->sampleGroupNames(0), (QStringList { standard96(), control96(), unknown96() }));
    QCOMPARE(m_model->sampleGroupColors(0).size(), 3);
    // None of the changes above reached the document, so there is nothing to undo and nothing to
    // audit.
    QCOMPARE(m_test->undoStack()->count(), 0);
    QCOMPARE(m_test->auditTrail()->count(), 0);
}

void tst_QStandardCurveTreeModel::colourEditsAreCommands_data()
{
    QTest::addColumn<int>("curveRow");
    QTest::addColumn<int>("groupRow"); // -1 for the curve row
    QTest::addColumn<QString>("undoText");
    QTest::newRow("curve") << 1 << -1 << "Change Curve Color";
    QTest::newRow("sample group") << 0 << 2 << "Change Sample Group Color";
}

void tst_QStandardCurveTreeModel::colourEditsAreCommands()
{
    QFETCH(int, curveRow);
    QFETCH(int, groupRow);
    QFETCH(QString, undoText);
    const QModelIndex curve = m_model->index(curveRow, 0);
    // Both cases end at a colour cell, but a group's cell needs its curve as parent. The index
    // stays usable through edit and undo because a colour change moves no rows.
    const QModelIndex cell = groupRow < 0 ? m_model->index(curveRow, 1) : m_model->index(groupRow, 1, curve);
    const QColor before = cell.data(CurveColorRole).value<QColor>();
    const QColor after(80, 50, 145);
    // Looks the experiment up anew on every call, so each comparison reads what the document holds
    // at that moment and not what it held before the edit.
    const auto stored = [&] {
        const CExperimentData* data = m_test->experiments()->byId(experiment);
        return groupRow < 0 ? data->curveColor(curveRow)
                            : data->sampleGroupColor(curveRow, cell.siblingAtColumn(0).data().toString());
    };
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    QVERIFY(m_model->setData(cell, after, Qt::EditRole));
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), undoText);
    // The audit entry comes and goes with the command: it is there after the edit and gone after
    // the undo below.
    QCOMPARE(m_test->auditTrail()->count(), 1);
    QCOMPARE(stored(), after);
    QCOMPARE(cell.data(CurveColorRole).value<QColor>(), after);
    // Checked besides the colour role, since a swatch kept from before the edit would still show
    // the old colour.
    QCOMPARE(cell.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(3, 3), after);
    QVERIFY(!changed.isEmpty());

    m_test->undoStack()->undo();
    QCOMPARE(stored(), before);
    QCOMPARE(cell.data(CurveColorRole).value<QColor>(), before);
    QCOMPARE(m_test->auditTrail()->count(), 0);
}

void tst_QStandardCurveTreeModel::unchangedColourAndOtherColumnsChangeNothing()
{
    // Each call here has its own reason to fail: the same colour through either role, a name that
    // cannot be edited, a check box addressed through the edit role, and an index that is no cell.
    QVERIFY(!m_model->setData(m_model->index(1, 1), secondCurveColor(), Qt::EditRole));
    QVERIFY(!m_model->setData(m_model->index(1, 1), secondCurveColor(), CurveColorRole));
    QVERIFY(!m_model->setData(m_model->index(1, 0), QStringLiteral("Renamed"), Qt::EditRole));
    QVERIFY(!m_model->setData(m_model->index(1, 2), int(Qt::Unchecked), Qt::EditRole));
    QVERIFY(!m_model->setData(QModelIndex(), QColor(Qt::red), Qt::EditRole));
    QCOMPARE(m_model->index(1, 0).data().toString(), standard384());
    QVERIFY(m_model->isCurveVisible(1));
    // A command that changes nothing would leave the user an undo step without effect, so none may
    // be created.
    QCOMPARE(m_test->undoStack()->count(), 0);
}

void tst_QStandardCurveTreeModel::refusedCommandIsReportedAsFailure()
{
    // Needs its own document, because the policy is given when the document is built. It has no
    // second curve, hence the single row expected below.
    auto policy = QSharedPointer<WithdrawnPolicy>::create();
    auto test = build(policy);
    QStandardCurveTreeModel model(experiment, test);
    policy->grants = 1;
    // The model's own check uses the one grant, so the command that follows is refused. The model
    // must pass that failure on and not report success just because its own check went well.
    QVERIFY(!model.setData(model.index(0, 1), QColor(Qt::darkGreen), Qt::EditRole));
    QCOMPARE(model.index(0, 1).data(CurveColorRole).value<QColor>(), QColor(31, 119, 180));
    // The attempt before used the grant up. Without a new one the model would refuse at its first
    // check and the refusal of the command would go untested.
    policy->grants = 1;
    QVERIFY(!model.dropMimeData(group(standard384()).get(), Qt::CopyAction, -1, 0, QModelIndex()));
    QCOMPARE(model.rowCount(), 1);
    policy->grants = 1;
    QVERIFY(!model.dropMimeData(group(control384()).get(), Qt::CopyAction, -1, 0, model.index(0, 0)));
    // The fixture's three groups are still the only ones, so the failed drop left no row behind.
    QCOMPARE(model.rowCount(model.index(0, 0)), 3);
    QCOMPARE(test->undoStack()->count(), 0);
}

void tst_QStandardCurveTreeModel::drops_data()
{
    QTest::addColumn<QString>("name");
    // Follows Qt's convention for drops: row -1 means onto the parent itself, and another number
    // means the gap before that row.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("parentCurve"); // -1: the top level
    QTest::addColumn<int>("parentGroup"); // -1: the curve row itself
    QTest::addColumn<bool>("accepted");

    // At the top level a drop makes a new curve, so only a standard not yet used by a curve of
    // this experiment fits. The row does not matter there, as the next case shows with 0.
    QTest::newRow("unused standard at the top") << "Standard 2" << -1 << 0 << -1 << -1 << true;
    QTest::newRow("unused standard at any top row") << "Standard 2" << 0 << -1 << -1 << -1 << true;
    QTest::newRow("used standard at the top") << "Standard 1" << -1 << 0 << -1 << -1 << false;
    QTest::newRow("control at the top") << "Control 2" << -1 << 0 << -1 << -1 << false;
    QTest::newRow("column 1") << "Standard 2" << -1 << 1 << -1 << -1 << false;
    QTest::newRow("group a curve lacks") << "Control 2" << -1 << 0 << 0 << -1 << true;
    // The curve has three groups, so row 3 is the place behind the last one and counts as an
    // append. Row 1 in the next case lies between groups and is refused, because groups are only
    // added at the end.
    QTest::newRow("at the end of the curve") << "Control 2" << 3 << 0 << 0 << -1 << true;
    QTest::newRow("inside the curve's groups") << "Control 2" << 1 << 0 << 0 << -1 << false;
    // A standard can also join a curve as an ordinary sample group, as long as that curve does not
    // hold it yet.
    QTest::newRow("standard a curve lacks") << "Standard 2" << -1 << 0 << 0 << -1 << true;
    QTest::newRow("group a curve has") << "Control 1" << -1 << 0 << 0 << -1 << false;
    QTest::newRow("onto a sample group") << "Control 2" << -1 << 0 << 0 << 1 << false;
    // The payload is only a name, so it has to be looked up among the groups of the test and
    // cannot be taken as it comes.
    QTest::newRow("a name no group of the test has") << "Forged" << -1 << 0 << 0 << -1 << false;
    QTest::newRow("an empty name") << "" << -1 << 0 << 0 << -1 << false;
}

void tst_QStandardCurveTreeModel::drops()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, parentCurve);
    QFETCH(int, parentGroup);
    QFETCH(bool, accepted);
    // The fixture's own experiment, with only its first curve.
    QStandardCurveTreeModel model(experiment, build(m_policy));
    // Stays invalid for a parentCurve of -1, which is the top level. With 0 and 1 it ends up at
    // the second group of the first curve.
    QModelIndex parent;
    if (parentCurve >= 0)
        parent = model.index(parentCurve, 0);
    if (parentGroup >= 0)
        parent = model.index(parentGroup, 0, parent);
    QCOMPARE(model.canDropMimeData(group(name).get(), Qt::CopyAction, row, column, parent), accepted);
    // The answer must not depend on whether the drag offers a copy or a move.
    QCOMPARE(model.canDropMimeData(group(name).get(), Qt::MoveAction, row, column, parent), accepted);

    // Carries the same name as plain text. It is refused in every row, so the format of the data
    // decides and not its content.
    QMimeData text;
    text.setText(name);
    QVERIFY(!model.canDropMimeData(&text, Qt::CopyAction, row, column, parent));
    // Withdrawn after the model was built, so the model has to ask for the permission on every
    // call and cannot keep an earlier answer.
    m_policy->refuse(SecurityPolicy::EditLayout);
    QVERIFY(!model.canDropMimeData(group(name).get(), Qt::CopyAction, row, column, parent));
    // A drop can arrive without a preceding canDropMimeData(), so dropMimeData() has to refuse by
    // its own check.
    QVERIFY(!model.dropMimeData(group(name).get(), Qt::CopyAction, row, column, parent));
}

void tst_QStandardCurveTreeModel::dropsAddCurvesAndGroupsAsCommands()
{
    auto test = build(m_policy);
    QStandardCurveTreeModel model(experiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy curves(&model, &QStandardCurveTreeModel::curvesChanged);

    QVERIFY(model.dropMimeData(group(standard384()).get(), Qt::CopyAction, -1, 0, QModelIndex()));
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Add Standard Curve"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(1, 0).data().toString(), standard384());
    // A new curve starts with its own standard as its only group; controls and unknowns are added
    // by later drops.
    QCOMPARE(childNames(model, 1), QStringList { standard384() });
    // Only a lower limit, since adding a curve together with its first group may announce more
    // than one change.
    QVERIFY(curves.count() >= 2);

    QVERIFY(model.dropMimeData(group(unknown384()).get(), Qt::CopyAction, -1, 0, model.index(0, 0)));
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Add Sample Group"));
    QCOMPARE(childNames(model, 0), (QStringList { standard96(), control96(), unknown96(), unknown384() }));
    // Each added group gets the next default colour: the fourth group is given 255, 205, 205 and
    // the fifth, dropped below, gets 205, 255, 205.
    QCOMPARE(
        model.index(3, 1, model.index(0, 0)).data(CurveColorRole).value<QColor>(), QColor(255, 205, 205));
    // Row 4 is the end now that the curve has four groups. This standard already has a curve of
    // its own, which does not stop it from being a group of another.
    QVERIFY(model.dropMimeData(group(standard384()).get(), Qt::CopyAction, 4, 0, model.index(0, 0)));
    QCOMPARE(
        model.index(4, 1, model.index(0, 0)).data(CurveColorRole).value<QColor>(), QColor(205, 255, 205));
    QCOMPARE(test->undoStack()->count(), 3);

    // Two steps take back the two groups in reverse order, and the third one below removes the
    // curve.
    test->undoStack()->undo();
    test->undoStack()->undo();
    QCOMPARE(childNames(model, 0), (QStringList { standard96(), control96(), unknown96() }));
    test->undoStack()->undo();
    QCOMPARE(model.rowCount(), 1);
    test->undoStack()->redo();
    QCOMPARE(model.rowCount(), 2);
    // The row is built anew by the redo and has to come back visible, since visibility is kept in
    // the model and not in the command.
    QCOMPARE(model.index(1, 2).data(Qt::CheckStateRole).toInt(), 2);
}

void tst_QStandardCurveTreeModel::renamedGroupRenamesEveryRowOnce()
{
    // Puts the standard of the first curve under the second one too. The name now stands in three
    // rows: the first curve, its first group and the last group of the second curve.
    m_test->experiments()->addSampleGroup(experiment, 1, standard96(), QColor(Qt::green));
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    QVERIFY(m_test->plates()->renameGroup(standard96(), QStringLiteral("Calibrator")));
    // Three rows change their text, but the charts should redraw once for one rename, so the
    // signal must not be sent per row.
    QCOMPARE(curves.count(), 1);
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("Calibrator"));
    QCOMPARE(childNames(*m_model, 0).first(), QStringLiteral("Calibrator"));
    QCOMPARE(childNames(*m_model, 1).last(), QStringLiteral("Calibrator"));

    curves.clear();
    // No group has this name, so nothing in the tree changes and no redraw may be asked for.
    m_test->plates()->renameGroup(QStringLiteral("Nobody"), QStringLiteral("Still nobody"));
    QCOMPARE(curves.count(), 0);
}

void tst_QStandardCurveTreeModel::removedGroupLeavesTheTree()
{
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    const CPlateData* plate = m_test->plates()->byId(plate384);
    // A group exists only through its wells. Taking all of them out of the group makes it
    // disappear from the plate, and the tree has to follow.
    m_test->plates()->ungroupWells(plate384, plate->wellsInGroup(plate->group(control384())));
    QCOMPARE(childNames(*m_model, 1), (QStringList { standard384(), unknown384() }));
    QVERIFY(curves.count() >= 1);

    // This time the wells of a standard are cleared. The whole curve goes with it, although its
    // control and unknown are still on the plate, and the second curve moves up to row 0.
    m_test->plates()->ungroupWells(plate96, block(0, 7, 0, 1));
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->index(0, 0).data().toString(), standard384());
}

void tst_QStandardCurveTreeModel::otherExperimentsAreIgnored()
{
    const int other = m_test->experiments()->add(QStringLiteral("Other"));
    m_test->experiments()->appendCurve(other, standard384(), {}, QColor(Qt::red), true);
    // The spies start after the other experiment has its curve, so only the three changes below
    // can be counted.
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    // Curve index 0 exists in both experiments, so the model must compare the experiment id; going
    // by the index alone would change the wrong curve.
    m_test->experiments()->addSampleGroup(other, 0, control96(), QColor(Qt::blue));
    m_test->experiments()->setCurveColor(other, 0, QColor(Qt::yellow));
    m_test->experiments()->removeCurve(other, 0);
    QCOMPARE(curves.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(m_model->rowCount(), 2);
}

void tst_QStandardCurveTreeModel::rowsChosenForReports()
{
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    // Works as a full choice and not as an addition: the named curve shows just the listed groups,
    // and every other curve and group is hidden.
    m_model->setCurveAndSampleNames(standard96(), { unknown96() });
    QCOMPARE(curves.count(), 1);
    QVERIFY(m_model->isCurveVisible(0));
    QVERIFY(!m_model->isCurveVisible(1));
    QCOMPARE(m_model->sampleGroupNames(0), QStringList { unknown96() });
    QVERIFY(m_model->sampleGroupNames(1).isEmpty());

    // The curve name is one whole text, compared exactly.
    m_model->setCurveAndSampleName(QStringLiteral("standard 1"), unknown96());
    // The name differs only in the case of its first letter and still matches nothing, so the
    // curve shown before is now hidden.
    QVERIFY(!m_model->isCurveVisible(0));

    m_model->showOnlyCurves();
    // One signal for each of the three calls, however many rows each of them switched.
    QCOMPARE(curves.count(), 3);
    for (int row = 0; row < 2; ++row) {
        QVERIFY(m_model->isCurveVisible(row));
        QVERIFY(m_model->sampleGroupNames(row).isEmpty());
    }
}

void tst_QStandardCurveTreeModel::analyteAndItsUnits()
{
    QCOMPARE(m_model->analyteId(), il6);
    QCOMPARE(m_model->units(), QStringLiteral("pg/mL"));
    QCOMPARE(m_model->responseLabel(), QStringLiteral("Response"));
    QCOMPARE(m_model->fitOption(1), int(CCurveFit::FivePL));
    // Every later count in this slot adds to this spy, so the calls below depend on their order.
    QSignalSpy curves(m_model.get(), &QStandardCurveTreeModel::curvesChanged);
    m_model->setAnalyteId(il6);
    // Choosing the analyte that is already shown still sends the signal; there is no early return
    // for an equal id.
    QCOMPARE(curves.count(), 1);
    m_model->setAnalyteId(tnf);
    QCOMPARE(m_model->units(), QStringLiteral("ng/mL"));
    // The fit is stored per analyte: the same curve has 5PL for the first analyte and 4PL for this
    // one.
    QCOMPARE(m_model->fitOption(1), int(CCurveFit::FourPL));

    // Units and names of the shown analyte redraw; those of another do not.
    m_test->analytes()->setUnits(il6, QStringLiteral("IU/mL"));
    // The count is 2 from the two setAnalyteId() calls alone. The units just changed belong to an
    // analyte no longer shown and add nothing.
    QCOMPARE(curves.count(), 2);
    m_test->analytes()->setUnits(tnf, QStringLiteral("IU/mL"));
    QCOMPARE(curves.count(), 3);
    m_test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"));
    QCOMPARE(curves.count(), 4);
    // An id that no analyte has is accepted but leaves the model without an analyte, and the units
    // then read as empty text.
    m_model->setAnalyteId(99);
    QVERIFY(!m_model->hasAnalyte());
    QVERIFY(m_model->units().isEmpty());
}

void tst_QStandardCurveTreeModel::seriesFromARow()
{
    m_test->experiments()->setSampleGroupColor(experiment, 1, control384(), QColor(45, 190, 205));
    // Hides the third group of the second curve, which is why the series below lists only two
    // names.
    QVERIFY(
        m_model->setData(m_model->index(2, 2, m_model->index(1, 0)), int(Qt::Unchecked), Qt::CheckStateRole));
    const QSharedPointer<QStandardCurveSeries> series = m_model->createSeries(1);
    QCOMPARE(series->standardName(), standard384());
    QCOMPARE(series->fitOption(), int(CCurveFit::FivePL));
    QCOMPARE(series->analyteId(), il6);
    QCOMPARE(series->sampleGroupNames(), (QStringList { standard384(), control384() }));
    QCOMPARE(series->color(), secondCurveColor());
    // The group series stand in the same order as the names, so position 1 is the control whose
    // colour was set above.
    QCOMPARE(series->sampleGroupSeries().at(1)->color(), QColor(45, 190, 205));
}

void tst_QStandardCurveTreeModel::testWithoutAnalytes()
{
    auto bare = newTest();
    const int id = bare->experiments()->add(QStringLiteral("Bare"));
    // The standard is on no plate and the fit map is empty, so the model has to cope with a curve
    // that has neither wells nor fits.
    bare->experiments()->appendCurve(id, QStringLiteral("Std"), {}, QColor(Qt::red), false);
    QStandardCurveTreeModel model(id, bare);
    // With no analyte to start from, the model keeps -1, and the curve row is shown all the same.
    QCOMPARE(model.analyteId(), -1);
    QVERIFY(!model.hasAnalyte());
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.units().isEmpty());
}

// Pixmaps and icons need a running GUI application, which this macro sets up before the slots are
// called.
QTEST_MAIN(tst_QStandardCurveTreeModel)
#include "tst_qstandardcurvetreemodel.moc"
