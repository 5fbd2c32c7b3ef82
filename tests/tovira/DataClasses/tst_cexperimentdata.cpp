/*
 * Pins how an experiment keeps its curves, their sample groups and its colour palette. Curves are
 * addressed by position, so a removal shifts the later ones, and a curve carries its own standard
 * name, fit map, colour and sample groups. The palette belongs to the experiment and changes as
 * curves are inserted: a curve without a colour takes the one at the front, and a used colour goes
 * to the back. The tests build up a small state through insertCurve and addSampleGroup, change it
 * and read it back, down to the independence of a clone.
 */
#include "CExperimentData.h"

#include <QTest>

#include <memory>

namespace {
// The unchanging start palette, used as the reference for indexes. It is not experiment.palette(),
// which is the experiment's own list and drifts away from this one as curves are inserted.
const QList<QColor>& palette()
{
    return CExperimentData::defaultPalette;
}
} // namespace

class TestCExperimentData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void paletteIsLeastRecentlyUsed_data();
    void paletteIsLeastRecentlyUsed();
    void colourOutsidePaletteGrowsIt();
    void renameGroup();
    void replaceCurve_data();
    void replaceCurve();
    void sampleGroups();
    void labels();
    void lookups();
    void copiesAndClones();
};

void TestCExperimentData::defaults()
{
    const QStringList hex { "#0f69af", "#a5cd50", "#e4002b", "#2dbecd", "#503291", "#eb3c96", "#149b5f" };
    QCOMPARE(palette().size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(palette().at(i).name(), hex.at(i));
        // QColor::name() gives only the red, green and blue parts by default, so opacity needs its
        // own check.
        QCOMPARE(palette().at(i).alpha(), 255);
    }
    const CExperimentData experiment;
    QVERIFY(experiment.curves().isEmpty());
    QCOMPARE(experiment.palette(), palette());
    QCOMPARE(experiment.type(), int(CExperimentData::Quantitative));
    QCOMPARE(experiment.createdBy(), QStringLiteral("USERNAME"));
}

// Each row: the colours given to successive new curves (-1: none, otherwise a palette index, 99: a colour
// outside the palette), then the curves' colours and the final palette as palette indexes (99 outside).
void TestCExperimentData::paletteIsLeastRecentlyUsed_data()
{
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("curveColours");
    QTest::addColumn<QList<int>>("finalPalette");

    // Seven curves use up 0 to 6 and bring the palette back to its start order. The eighth takes 0
    // again and leaves it at the back.
    QTest::newRow("eight without colours")
        << QList<int>(8, -1) << QList<int> { 0, 1, 2, 3, 4, 5, 6, 0 } << QList<int> { 1, 2, 3, 4, 5, 6, 0 };
    // Index 2 is taken out of the middle and put at the back: 0, 1, 3, 4, 5, 6, 2. The next curve
    // takes 0 from the front, which then lands behind 2.
    QTest::newRow("colour 3 then none")
        << QList<int> { 2, -1 } << QList<int> { 2, 0 } << QList<int> { 1, 3, 4, 5, 6, 2, 0 };
    // The outside colour is appended without pushing another one out, so the palette has eight
    // entries. The front is still 0, which the next curve takes.
    QTest::newRow("outside colour then none")
        << QList<int> { 99, -1 } << QList<int> { 99, 0 } << QList<int> { 1, 2, 3, 4, 5, 6, 99, 0 };
}

void TestCExperimentData::paletteIsLeastRecentlyUsed()
{
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, curveColours);
    QFETCH(QList<int>, finalPalette);
    const QColor outside(1, 2, 3);
    // Turns the codes of a row into colours. A negative code gives an invalid QColor, which makes
    // insertCurve choose one; other indexes refer to the start palette, not to the experiment's
    // current one.
    auto colour = [&](int index) {
        return index < 0 ? QColor() : index == 99 ? outside : palette().at(index);
    };

    CExperimentData experiment;
    // Inserting at curveCount() appends, so curve i belongs to entry i of the row.
    for (int index : given)
        QVERIFY(experiment.insertCurve(experiment.curveCount(), "Std", {}, colour(index)));
    QCOMPARE(experiment.curveCount(), given.size());
    for (int i = 0; i < curveColours.size(); ++i)
        QCOMPARE(experiment.curveColor(i), colour(curveColours.at(i)));
    QList<QColor> expected;
    for (int index : finalPalette)
        expected.append(colour(index));
    QCOMPARE(experiment.palette(), expected);

    // Removing a curve or recolouring one gives nothing back to the palette.
    experiment.setCurveColor(0, QColor(9, 9, 9));
    experiment.removeCurve(0);
    QCOMPARE(experiment.palette(), expected);
}

void TestCExperimentData::colourOutsidePaletteGrowsIt()
{
    CExperimentData experiment;
    const QColor outside(10, 20, 30);
    experiment.insertCurve(0, "Std", {}, outside);
    QCOMPARE(experiment.palette().size(), 8);
    // The new colour sits at the back, behind the seven start colours, and so is the last in line
    // to be handed out.
    QCOMPARE(experiment.palette().last(), outside);
}

void TestCExperimentData::renameGroup()
{
    CExperimentData experiment;
    experiment.insertCurve(0, "Std A", {}, QColor());
    experiment.insertCurve(1, "Std B", {}, QColor());
    experiment.insertCurve(2, "Std C", {}, QColor());
    experiment.insertCurve(3, "Std D", {}, QColor());
    // The group to be renamed sits between two others, so a rename done by removing and adding
    // again would show up in the order.
    experiment.addSampleGroup(1, "First", Qt::red);
    experiment.addSampleGroup(1, "Std A", Qt::green);
    experiment.addSampleGroup(1, "Last", Qt::blue);
    experiment.addSampleGroup(2, "Std A", Qt::cyan);

    // One call reaches the standard name of curve 0 and the sample groups of the same name on
    // curves 1 and 2. The groups keep their place and colour.
    QVERIFY(experiment.renameGroup("Std A", "Renamed"));
    QCOMPARE(experiment.curves().at(0).standardName(), QStringLiteral("Renamed"));
    QCOMPARE(experiment.sampleGroups(1), (QStringList { "First", "Renamed", "Last" }));
    QCOMPARE(experiment.sampleGroupColor(1, "Renamed"), QColor(Qt::green));
    QCOMPARE(experiment.sampleGroups(2), QStringList { "Renamed" });
    QCOMPARE(experiment.sampleGroupColor(2, "Renamed"), QColor(Qt::cyan));
    QVERIFY(experiment.sampleGroups(3).isEmpty());
    // No standard or group is called "Std A" any more, so the second rename finds nothing and
    // returns false.
    QVERIFY(!experiment.renameGroup("Std A", "Again"));
    QVERIFY(!experiment.renameGroup("std b", "x")); // case-sensitive
}

void TestCExperimentData::replaceCurve_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("newStandard");
    QTest::addColumn<bool>("standardAsSampleGroup");
    QTest::addColumn<int>("curveCount");
    // The two group columns describe curve 0 after the call. When the new curve is appended, curve
    // 0 must keep both of its groups.
    QTest::addColumn<QStringList>("sampleGroups");
    QTest::addColumn<QList<QColor>>("sampleGroupColours");

    // One curve exists, so index 1 equals the count and means append; the count goes to 2.
    QTest::newRow("append at count") << 1 << "New" << true << 2 << QStringList { "Unk", "Old" }
                                     << QList<QColor> { Qt::red, Qt::green };
    QTest::newRow("negative index appends")
        << -1 << "New" << true << 2 << QStringList { "Unk", "Old" } << QList<QColor> { Qt::red, Qt::green };
    // In place, the group named after the old standard follows the change: "Old" becomes "New" at
    // the same position and stays green.
    QTest::newRow("new standard paired")
        << 0 << "New" << true << 1 << QStringList { "Unk", "New" } << QList<QColor> { Qt::red, Qt::green };
    // Without pairing, the group named after the old standard is dropped, while the unrelated
    // "Unk" stays.
    QTest::newRow("new standard not paired")
        << 0 << "New" << false << 1 << QStringList { "Unk" } << QList<QColor> { Qt::red };
    QTest::newRow("same standard") << 0 << "Old" << true << 1 << QStringList { "Unk", "Old" }
                                   << QList<QColor> { Qt::red, Qt::green };
}

void TestCExperimentData::replaceCurve()
{
    QFETCH(int, index);
    QFETCH(QString, newStandard);
    QFETCH(bool, standardAsSampleGroup);
    QFETCH(int, curveCount);
    QFETCH(QStringList, sampleGroups);
    QFETCH(QList<QColor>, sampleGroupColours);

    CExperimentData experiment;
    experiment.insertCurve(0, "Old", { { 1, CCurveFit::FourPL } }, QColor());
    experiment.addSampleGroup(0, "Unk", Qt::red);
    experiment.addSampleGroup(0, "Old", Qt::green);
    // Taken after the first insert, which has already moved a colour, so the size check at the end
    // sees only the effect of replaceCurve.
    const QList<QColor> paletteBefore = experiment.palette();

    const CCurveFitMap fit { { 1, CCurveFit::FivePL } };
    const QColor colour(50, 60, 70);
    QVERIFY(experiment.replaceCurve(index, newStandard, fit, colour, standardAsSampleGroup));
    QCOMPARE(experiment.curveCount(), curveCount);
    QCOMPARE(experiment.sampleGroups(0), sampleGroups);
    QCOMPARE(experiment.sampleGroupColors(0), sampleGroupColours);
    // A count still at 1 means that curve 0 was replaced in place; otherwise the new curve is the
    // appended one at index 1.
    const int changed = curveCount == 1 ? 0 : 1;
    QCOMPARE(experiment.curves().at(changed).standardName(), newStandard);
    QCOMPARE(experiment.curves().at(changed).fitMap(), fit);
    QCOMPARE(experiment.curveColor(changed), colour);
    // In place the colour is set without the palette rule; appended, the rule applies.
    QCOMPARE(experiment.palette().size(), paletteBefore.size() + (curveCount == 1 ? 0 : 1));
}

// Works on a bare ExperimentCurve first and then through an experiment, where the same calls take
// the curve's index as an extra first argument.
void TestCExperimentData::sampleGroups()
{
    ExperimentCurve curve("Std", {}, Qt::black, {}, {});
    QVERIFY(curve.addSampleGroup("Ctrl", Qt::red));
    // A name can be given once per curve: the second "Ctrl" is refused and red stays. Case counts,
    // so "ctrl" is a group of its own.
    QVERIFY(!curve.addSampleGroup("Ctrl", Qt::blue));
    QVERIFY(curve.addSampleGroup("ctrl", Qt::blue));
    QCOMPARE(curve.sampleGroups(), (QStringList { "Ctrl", "ctrl" }));
    QCOMPARE(curve.sampleGroupColors(), (QList<QColor> { Qt::red, Qt::blue }));

    // An unknown name yields an invalid colour, and setting a colour for it does not create the
    // group.
    QVERIFY(!curve.sampleGroupColor("missing").isValid());
    curve.setSampleGroupColor("missing", Qt::green);
    QCOMPARE(curve.sampleGroupColors(), (QList<QColor> { Qt::red, Qt::blue }));
    curve.setSampleGroupColor("ctrl", Qt::green);
    QCOMPARE(curve.sampleGroupColor("ctrl"), QColor(Qt::green));

    QVERIFY(!curve.removeSampleGroup("missing"));
    QVERIFY(curve.removeSampleGroup("Ctrl"));
    QCOMPARE(curve.sampleGroups(), QStringList { "ctrl" });
    QCOMPARE(curve.sampleGroupColors(), QList<QColor> { Qt::green });

    // The standard is already "Std", so only the group matches, and that is enough for true. A
    // group may carry the same name as its curve's standard.
    QVERIFY(curve.renameGroup("ctrl", "Std"));
    QCOMPARE(curve.standardName(), QStringLiteral("Std"));
    QCOMPARE(curve.sampleGroups(), QStringList { "Std" });

    CExperimentData experiment;
    experiment.insertCurve(0, "A", {}, QColor());
    experiment.insertCurve(1, "B", {}, QColor());
    experiment.addSampleGroup(0, "X", Qt::red);
    experiment.addSampleGroup(1, "X", Qt::red);
    experiment.addSampleGroup(1, "Y", Qt::red);
    // "X" is on both curves but must be listed once. The list is sorted first, so the test does
    // not depend on its order.
    QStringList all = experiment.allSampleGroups();
    all.sort();
    QCOMPARE(all, (QStringList { "X", "Y" }));
    QCOMPARE(experiment.setSampleGroupColor(1, "Y", Qt::blue), 1);
    QCOMPARE(experiment.sampleGroupColor(1, "Y"), QColor(Qt::blue));
    QVERIFY(experiment.removeSampleGroup(0, "X"));
    QVERIFY(!experiment.removeSampleGroup(0, "X"));
}

void TestCExperimentData::labels()
{
    const ExperimentCurve curve(
        "Std 1", { { 1, CCurveFit::FivePL }, { 2, CCurveFit::Robust4PL } }, Qt::black, {}, {});
    QCOMPARE(curve.label(1), QStringLiteral("Std 1 (5PL)"));
    QCOMPARE(curve.label(2), QStringLiteral("Std 1 (Robust 4PL)"));
    // The fit map has no entry for key 3, so the label falls back to 4PL.
    QCOMPARE(curve.label(3), QStringLiteral("Std 1 (4PL)"));
}

void TestCExperimentData::lookups()
{
    CExperimentData experiment;
    const CCurveFitMap fourPl { { 1, CCurveFit::FourPL } };
    const CCurveFitMap fivePl { { 1, CCurveFit::FivePL } };
    experiment.insertCurve(0, "Std", fourPl, QColor());
    experiment.insertCurve(1, "Std", fivePl, QColor());
    experiment.insertCurve(2, "Other", fourPl, QColor());
    QCOMPARE(experiment.indexOfCurve("Std", fivePl), 1);
    QCOMPARE(experiment.indexOfCurve("Std", fourPl), 0);
    // Standard and fit must match on the same curve: "Other" exists and fivePl exists, but not
    // together. The next line shows that the whole map counts, since an extra entry for key 2
    // already prevents a match with curve 1.
    QCOMPARE(experiment.indexOfCurve("Other", fivePl), -1);
    QCOMPARE(experiment.indexOfCurve("Std", { { 1, CCurveFit::FivePL }, { 2, CCurveFit::FivePL } }), -1);

    // A multimap is needed because two curves share the standard "Std" with different fits.
    const QMultiMap<QString, CCurveFitMap> fits = experiment.fitsByStandard();
    QCOMPARE(fits.size(), 3);
    QCOMPARE(fits.values("Std"), (QList<CCurveFitMap> { fivePl, fourPl })); // later curves first

    // Without a standard no fits are offered. For "Std" all six names come back, although its
    // curves already use 4PL and 5PL.
    QVERIFY(experiment.availableFitNames(QString()).isEmpty());
    QCOMPARE(experiment.availableFitNames("Std"),
        (QStringList { "4PL", "5PL", "Robust 4PL", "Robust 5PL", "Linear", "Cubic Spline" }));

    // Removing curve 1 moves "Other" from position 2 to 1, so an index kept from before the
    // removal is stale.
    QCOMPARE(experiment.removeCurve(1), 1);
    QCOMPARE(experiment.indexOfCurve("Other", fourPl), 1);
    experiment.setType(CExperimentData::RelativePotency);
    QCOMPARE(experiment.type(), 2);
}

void TestCExperimentData::copiesAndClones()
{
    CExperimentData experiment;
    experiment.setName("Exp");
    experiment.insertCurve(0, "Std", {}, QColor());
    experiment.addSampleGroup(0, "U", Qt::red);
    experiment.setType(CExperimentData::RelativePotency);

    // The caller owns the object that clone returns, hence the unique_ptr. The cast then shows
    // that the copy is a full CExperimentData behind the base pointer.
    std::unique_ptr<CTestData> base(experiment.clone());
    auto* clone = dynamic_cast<CExperimentData*>(base.get());
    QVERIFY(clone);
    QCOMPARE(clone->name(), QStringLiteral("Exp"));
    QCOMPARE(clone->palette(), experiment.palette());
    QCOMPARE(clone->type(), 2);
    QCOMPARE(clone->sampleGroups(0), QStringList { "U" });
    // Changes to the clone must not reach the original. Inserting "More" also takes the front
    // colour of the clone's palette and puts it at the back, so the two palettes differ
    // afterwards.
    clone->addSampleGroup(0, "V", Qt::blue);
    clone->insertCurve(1, "More", {}, QColor());
    QCOMPARE(experiment.sampleGroups(0), QStringList { "U" });
    QCOMPARE(experiment.curveCount(), 1);
    QVERIFY(experiment.palette() != clone->palette());
}

QTEST_GUILESS_MAIN(TestCExperimentData)
#include "tst_cexperimentdata.moc"
