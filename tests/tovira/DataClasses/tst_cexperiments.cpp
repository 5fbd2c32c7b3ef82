/*
 * Tests which signals CExperiments sends for a change and in which order, along with the resulting
 * data. watch() attaches a SignalLog that turns signals into strings with their arguments, and
 * take() empties it, so a comparison sees only what came since the last one. Signals of preparing
 * steps are kept out by attaching the log late or by a take() whose result is dropped. Where a
 * curve or group signal is sent, dataChanged with the experiment's id follows to close the change.
 * Experiments are addressed by id, curves by their current position.
 */
#include "CExperiments.h"
#include "SignalLog.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The log belongs to the given parent, which deletes it. The tests pass the test object, so a log
// may outlive the local CExperiments it watched.
SignalLog* watch(CExperiments* experiments, QObject* parent)
{
    auto* log = new SignalLog;
    log->setParent(parent);
    log->watch(experiments, &CExperiments::curveInserted, QStringLiteral("curveInserted"));
    log->watch(experiments, &CExperiments::curveChanged, QStringLiteral("curveChanged"));
    log->watch(experiments, &CExperiments::curveRemoved, QStringLiteral("curveRemoved"));
    log->watch(experiments, &CExperiments::sampleGroupAdded, QStringLiteral("sampleGroupAdded"));
    log->watch(experiments, &CExperiments::sampleGroupRemoved, QStringLiteral("sampleGroupRemoved"));
    log->watch(experiments, &CTestDataManager::dataChanged, QStringLiteral("dataChanged"));
    return log;
}

// The two maps differ only in the option for key 1, 0 against 1, so curves with the same standard
// can still have different fits.
const CCurveFitMap fitA { { 1, 0 } };
const CCurveFitMap fitB { { 1, 1 } };

} // namespace

class TestCExperiments : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        CExperiments experiments;
        QCOMPARE(experiments.defaultName(), QStringLiteral("Experiment 1"));
        // addDefault returns an id, which is what byId and the other calls expect; it is not a
        // position in experiments().
        const int id = experiments.addDefault();
        QCOMPARE(experiments.byId(id)->curveCount(), 0);
        QCOMPARE(experiments.byId(id)->type(), int(CExperimentData::Quantitative));
        QCOMPARE(experiments.experiments().size(), 1);
    }

    void insertWithStandardAsSampleGroup()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        SignalLog* log = watch(&experiments, this);
        // The final true pairs the curve with its own standard, so a sample group "Std" is added
        // right after the curve. One call gives three signals but only one dataChanged, at the
        // end.
        QVERIFY(experiments.insertCurve(id, 0, QStringLiteral("Std"), fitA, QColor(), true));
        // The last argument of the curve signals is logged as "?", so its value is not checked by
        // these comparisons.
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("curveInserted(%1, 0, Std, ?)").arg(id),
                QStringLiteral("sampleGroupAdded(%1, 0, Std)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
        const ExperimentCurve curve = experiments.byId(id)->curves().first();
        QCOMPARE(curve.sampleGroups(), QStringList { QStringLiteral("Std") });
        // The automatic group gets the light green that CGroupData::colorForType gives for a
        // standard; the QColor() in the call is meant for the curve.
        QCOMPARE(curve.sampleGroupColor(QStringLiteral("Std")), QColor(205, 255, 205));
    }

    void refusedRequestsEmitNothing()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        SignalLog* log = watch(&experiments, this);
        // A curve needs a standard, so an empty name is refused.
        QVERIFY(!experiments.addCurve(id, QString(), true));
        // Position 3 lies beyond the end of an empty experiment and is refused, not moved to the
        // end. The two calls after it use an id that no experiment has.
        QVERIFY(!experiments.insertCurve(id, 3, QStringLiteral("Std"), fitA, QColor(), false));
        QVERIFY(!experiments.insertCurve(id + 9, 0, QStringLiteral("Std"), fitA, QColor(), false));
        QVERIFY(!experiments.appendCurve(id + 9, QStringLiteral("Std"), fitA, QColor(), false));
        // There is no curve at index 0 yet, so the group has nothing to attach to and the call has
        // no effect.
        experiments.addSampleGroup(id, 0, QStringLiteral("U"), QColor(Qt::red));
        // Unlike the calls above, this one takes effect, but it sends none of the watched signals.
        experiments.setExperimentType(id, CExperimentData::RelativePotency);
        QCOMPARE(experiments.byId(id)->type(), int(CExperimentData::RelativePotency));
        QVERIFY(log->take().isEmpty());
        QCOMPARE(experiments.byId(id)->curveCount(), 0);

        QVERIFY(experiments.addCurve(id, QStringLiteral("Std"), false));
        experiments.addSampleGroup(id, 0, QStringLiteral("U"), QColor(Qt::red));
        // Drops the entries of the two successful calls, so that the next check sees only the
        // repeated group.
        log->take();
        experiments.addSampleGroup(id, 0, QStringLiteral("U"), QColor(Qt::blue));
        QVERIFY(log->take().isEmpty());
    }

    void removeCurveUnpairsBackwards()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        experiments.appendCurve(id, QStringLiteral("Std"), fitA, QColor(), false);
        experiments.addSampleGroup(id, 0, QStringLiteral("A"), QColor(Qt::red));
        experiments.addSampleGroup(id, 0, QStringLiteral("B"), QColor(Qt::blue));
        SignalLog* log = watch(&experiments, this);
        // The groups were added as A, B and leave as B, A, with a signal for each, before
        // curveRemoved. A listener thus hears that the groups are gone before it hears that their
        // curve is. One dataChanged covers all of it.
        QCOMPARE(experiments.removeCurve(id, 0), 0);
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("sampleGroupRemoved(%1, 0, B)").arg(id),
                QStringLiteral("sampleGroupRemoved(%1, 0, A)").arg(id),
                QStringLiteral("curveRemoved(%1, 0)").arg(id), QStringLiteral("dataChanged(%1)").arg(id) }));
        QCOMPARE(experiments.byId(id)->curveCount(), 0);
    }

    void colourChangesAnnounceTheCurve()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        experiments.appendCurve(id, QStringLiteral("Std"), fitB, QColor(), true);
        SignalLog* log = watch(&experiments, this);
        // The 0 means success here and equals the curve's index, so the result must not be read as
        // a bool. A new group colour is announced as curveChanged of its curve, which is why both
        // calls log the same pair.
        QCOMPARE(experiments.setCurveColor(id, 0, QColor(Qt::green)), 0);
        QCOMPARE(experiments.setSampleGroupColor(id, 0, QStringLiteral("Std"), QColor(Qt::gray)), 0);
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("curveChanged(%1, 0, Std, ?)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id),
                QStringLiteral("curveChanged(%1, 0, Std, ?)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
        QCOMPARE(experiments.byId(id)->curveColor(0), QColor(Qt::green));

        // A replacement in place is a single curveChanged, not a removal and an insertion. Even
        // with pairing on and a new standard, no sample group signal is logged.
        QVERIFY(experiments.replaceCurve(id, 0, QStringLiteral("Std2"), fitA, QColor(Qt::green), true));
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("curveChanged(%1, 0, Std2, ?)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
    }

    void groupRemovedFromAPlate()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        const int untouched = experiments.addDefault();
        experiments.appendCurve(id, QStringLiteral("Std"), fitA, QColor(), false);
        experiments.appendCurve(id, QStringLiteral("Std"), fitB, QColor(), false);
        experiments.appendCurve(id, QStringLiteral("Other"), fitA, QColor(), false);
        experiments.addSampleGroup(id, 2, QStringLiteral("Std"), QColor(Qt::red));
        experiments.appendCurve(untouched, QStringLiteral("Else"), fitA, QColor(), false);
        SignalLog* log = watch(&experiments, this);
        // Curves with "Std" as their standard go altogether, while "Other" only loses its group of
        // that name. Both removals report index 0, because the second curve has moved up from 1 by
        // then, and "Other" has moved from 2 to 0 when its group goes. Each step has its own
        // dataChanged, and the experiment that does not use the name sends nothing.
        experiments.groupRemovedOnPlate(1, QStringLiteral("Std"));
        QCOMPARE(log->take(),
            (QStringList { QStringLiteral("curveRemoved(%1, 0)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id), QStringLiteral("curveRemoved(%1, 0)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id),
                QStringLiteral("sampleGroupRemoved(%1, 0, Std)").arg(id),
                QStringLiteral("dataChanged(%1)").arg(id) }));
        QCOMPARE(experiments.byId(id)->curveCount(), 1);
        QCOMPARE(experiments.byId(id)->curves().first().standardName(), QStringLiteral("Other"));
        QVERIFY(experiments.byId(id)->sampleGroups(0).isEmpty());
    }

    void groupRenamedOnAPlate()
    {
        CExperiments experiments;
        const int id = experiments.addDefault();
        const int untouched = experiments.addDefault();
        experiments.appendCurve(id, QStringLiteral("Std"), fitA, QColor(), true);
        experiments.appendCurve(id, QStringLiteral("Next"), fitA, QColor(), false);
        experiments.appendCurve(untouched, QStringLiteral("Else"), fitA, QColor(), false);
        SignalLog* log = watch(&experiments, this);
        // Renaming moves no curve or group, so one dataChanged is enough even though both the
        // standard and its paired group change. The experiment without the name stays silent.
        experiments.groupRenamed(1, QStringLiteral("Std"), QStringLiteral("Renamed"));
        QCOMPARE(log->take(), QStringList { QStringLiteral("dataChanged(%1)").arg(id) });
        const QList<ExperimentCurve> curves = experiments.byId(id)->curves();
        QCOMPARE(curves.at(0).standardName(), QStringLiteral("Renamed"));
        QCOMPARE(curves.at(0).sampleGroups(), QStringList { QStringLiteral("Renamed") });
        QCOMPARE(curves.at(1).standardName(), QStringLiteral("Next"));
    }
};

QTEST_MAIN(TestCExperiments)
#include "tst_cexperiments.moc"
