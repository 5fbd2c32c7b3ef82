// What a plate group dropped onto an experiment, a curve or a sample group becomes, and the command
// that makes it, over the shared document with an imported external standard beside its plates.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "ExperimentDropRule.h"

#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>

using namespace TestDocumentFixture;
using ExperimentDropRule::Outcome;
using ExperimentDropRule::Target;

// Qt Test carries column values through the meta-type system, so both enums must be registered
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(ExperimentDropRule::Outcome)
Q_DECLARE_METATYPE(ExperimentDropRule::Target)

namespace {

// The prefix keeps the imported group apart from the test's own group, which has the same name
// without it. Rows refer to the imported group by this text.
QString externalStandard()
{
    return QStringLiteral("Ext: ") + standard384();
}

// The shared document (one curve on "Standard 1" with "Standard 1", "Control 1" and "Unknown 1") and
// "Standard 2" of a second document imported as an external standard.
QSharedPointer<CTest> buildWithExternalStandard(QSharedPointer<SecurityPolicy> policy)
{
    auto test = build(std::move(policy));
    const auto other = build();
    // The second document serves only as the source of the import. The map pairs 12 with il6 and
    // 27 with tnf. In debug builds the assertion below stops the run if the import picks another
    // name than the rows use.
    const QString name = test->plates()->importExternalStandard(
        standard384(), other->plates(), QMap<int, int> { { 12, il6 }, { 27, tnf } });
    Q_ASSERT(name == externalStandard());
    return test;
}

} // namespace

// Tries the same drop in two ways: what decide() answers, and what the command for it does to a
// real document. Both must agree on whether the drop is refused.
class tst_ExperimentDropRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void decide_data();
    void decide();
    void rowsThatReceiveDrops();
};

void tst_ExperimentDropRule::decide_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("experimentId");
    QTest::addColumn<int>("curveIndex");
    // A row of -1 means that the group was dropped on the item itself; 0 and above is a position
    // among the item's children, as in Qt's item models.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("editLayout");
    QTest::addColumn<Outcome>("expected");

    const Target onExperiment = Target::Experiment;
    const Target onCurve = Target::Curve;
    QTest::newRow("unused standard onto the experiment")
        << onExperiment << experiment << -1 << -1 << standard384() << true << Outcome::NewCurve;
    // The position among the curves is accepted but not kept: decide() expects the new curve at
    // index 1, behind the existing one, for this row too.
    QTest::newRow("unused standard before the first curve")
        << onExperiment << experiment << -1 << 0 << standard384() << true << Outcome::NewCurve;
    QTest::newRow("unused standard after the last curve")
        << onExperiment << experiment << -1 << 1 << standard384() << true << Outcome::NewCurve;
    QTest::newRow("external standard onto the experiment")
        << onExperiment << experiment << -1 << -1 << externalStandard() << true << Outcome::NewCurve;
    // A standard can carry only one curve in the experiment, and the shared document's curve
    // already stands on this one.
    QTest::newRow("standard a curve already uses")
        << onExperiment << experiment << -1 << -1 << standard96() << true << Outcome::Refused;
    QTest::newRow("control onto the experiment")
        << onExperiment << experiment << -1 << -1 << control384() << true << Outcome::Refused;
    QTest::newRow("unknown onto the experiment")
        << onExperiment << experiment << -1 << -1 << unknown384() << true << Outcome::Refused;
    QTest::newRow("experiment the test lacks")
        << onExperiment << 99 << -1 << -1 << standard384() << true << Outcome::Refused;
    QTest::newRow("standard without permission 104")
        << onExperiment << experiment << -1 << -1 << standard384() << false << Outcome::Refused;

    QTest::newRow("control onto a curve")
        << onCurve << experiment << 0 << -1 << control384() << true << Outcome::SampleGroup;
    // The curve has three groups, so 3 is the position after the last. Positions 0 and 2 would
    // insert before a group and 4 lies beyond the end, so those are refused below; a group can
    // only be appended.
    QTest::newRow("unknown after the curve's last group")
        << onCurve << experiment << 0 << 3 << unknown384() << true << Outcome::SampleGroup;
    // The target decides the outcome, not the group's type: the same standard makes a new curve on
    // the experiment and a plain sample group here.
    QTest::newRow("another standard onto a curve")
        << onCurve << experiment << 0 << -1 << standard384() << true << Outcome::SampleGroup;
    QTest::newRow("before the curve's groups")
        << onCurve << experiment << 0 << 0 << control384() << true << Outcome::Refused;
    QTest::newRow("between the curve's groups")
        << onCurve << experiment << 0 << 2 << control384() << true << Outcome::Refused;
    QTest::newRow("past the curve's groups")
        << onCurve << experiment << 0 << 4 << control384() << true << Outcome::Refused;
    QTest::newRow("group the curve already has")
        << onCurve << experiment << 0 << -1 << control96() << true << Outcome::Refused;
    // The standard is itself among the curve's sample groups, so this is refused like any other
    // group that the curve already has.
    QTest::newRow("the curve's own standard")
        << onCurve << experiment << 0 << -1 << standard96() << true << Outcome::Refused;
    // No plate of this test holds wells of an external standard: nothing could be read off the curve.
    QTest::newRow("external standard onto a curve")
        << onCurve << experiment << 0 << -1 << externalStandard() << true << Outcome::Refused;
    // The experiment has one curve, so 0 is the only valid index; 1 and -1 probe both sides of it.
    QTest::newRow("curve past the last")
        << onCurve << experiment << 1 << -1 << control384() << true << Outcome::Refused;
    QTest::newRow("curve before the first")
        << onCurve << experiment << -1 << -1 << control384() << true << Outcome::Refused;
    QTest::newRow("curve of an experiment the test lacks")
        << onCurve << 99 << 0 << -1 << control384() << true << Outcome::Refused;
    QTest::newRow("group without permission 104")
        << onCurve << experiment << 0 << -1 << control384() << false << Outcome::Refused;

    // An unknown name and an empty one must be refused whichever target is hit. The curve index is
    // 0 only for the curve target, so that nothing but the name can be the cause.
    for (const Target target : { onExperiment, onCurve }) {
        const QByteArray where = target == onExperiment ? "experiment" : "curve";
        const int curve = target == onCurve ? 0 : -1;
        QTest::newRow(("name of no group onto the " + where).constData())
            << target << experiment << curve << -1 << QStringLiteral("Ghost") << true << Outcome::Refused;
        QTest::newRow(("empty name onto the " + where).constData())
            << target << experiment << curve << -1 << QString() << true << Outcome::Refused;
    }
    // Experiment, curve and group would be accepted with the curve as target, so the refusal comes
    // from the target alone.
    QTest::newRow("onto a sample group")
        << Target::SampleGroup << experiment << 0 << -1 << control384() << true << Outcome::Refused;
}

void tst_ExperimentDropRule::decide()
{
    QFETCH(Target, target);
    QFETCH(int, experimentId);
    QFETCH(int, curveIndex);
    QFETCH(int, row);
    QFETCH(QString, group);
    QFETCH(bool, editLayout);
    QFETCH(Outcome, expected);

    auto policy = QSharedPointer<PermissionPolicy>::create();
    policy->setPermission(SecurityPolicy::EditLayout, editLayout);
    // A fresh document for each row gives an empty undo stack and a single curve, on which the
    // counts below rely.
    const auto test = buildWithExternalStandard(policy);
    ExperimentDropRule::Drop drop;
    drop.experimentId = experimentId;
    drop.target = target;
    drop.curveIndex = curveIndex;
    drop.row = row;
    QCOMPARE(ExperimentDropRule::decide(*test, drop, group), expected);

    // This looks up the real experiment, not experimentId, which is 99 in some rows; those rows
    // then check that the real one stayed untouched. The pointer is read again after the command
    // has run, while groupsBefore keeps the earlier list.
    const CExperimentData* data = test->experiments()->byId(experiment);
    const QStringList groupsBefore = data->sampleGroups(0);
    QUndoCommand* command = ExperimentDropRule::command(*test, drop, group);
    // A refused drop yields a null command. It is still passed to executeCommand, which must
    // return false for it and leave the undo stack empty.
    QCOMPARE(command != nullptr, expected != Outcome::Refused);
    QCOMPARE(test->executeCommand(command), expected != Outcome::Refused);
    QCOMPARE(test->undoStack()->count(), expected == Outcome::Refused ? 0 : 1);

    switch (expected) {
    case Outcome::Refused:
        QCOMPARE(data->curveCount(), 1);
        QCOMPARE(data->sampleGroups(0), groupsBefore);
        break;
    case Outcome::NewCurve: {
        QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Add Standard Curve"));
        QCOMPARE(data->curveCount(), 2);
        // QCOMPARE leaves the function when it fails, so index 1 is only read once the count of 2
        // is certain.
        const ExperimentCurve added = data->curves().at(1);
        QCOMPARE(added.standardName(), group);
        // A new curve starts with its own standard as its only sample group.
        QCOMPARE(added.sampleGroups(), QStringList { group });
        // Every analyte of the test starts on the first fit the program offers.
        const CCurveFitMap fits { { il6, CCurveFit::availableFitOptions().first() },
            { tnf, CCurveFit::availableFitOptions().first() } };
        QCOMPARE(added.fitMap(), fits);
        break;
    }
    case Outcome::SampleGroup:
        QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Add Sample Group"));
        // The whole list is compared, so the new group must come last and the earlier ones must
        // keep their order.
        QCOMPARE(data->sampleGroups(0), groupsBefore + QStringList { group });
        // The added group takes the default colour of its type, found through the plates' group of
        // that name.
        QCOMPARE(
            data->sampleGroupColor(0, group), CGroupData::colorForType(test->plates()->group(group).type()));
        break;
    }
}

// These answers must fit decide(): a target that receives no drops is also one for which it
// refuses a group.
void tst_ExperimentDropRule::rowsThatReceiveDrops()
{
    QVERIFY(ExperimentDropRule::receivesDrops(Target::Experiment));
    QVERIFY(ExperimentDropRule::receivesDrops(Target::Curve));
    QVERIFY(!ExperimentDropRule::receivesDrops(Target::SampleGroup));
}

QTEST_MAIN(tst_ExperimentDropRule)
#include "tst_experimentdroprule.moc"
