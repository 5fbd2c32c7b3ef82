/*
 * Drives the relative potency table of one experiment through its model interface, on the document
 * that buildWithPotency() makes. The model takes an experiment id, the test and optionally a list
 * of headers, and it stays empty until setReferenceCurve() names a usable reference. After that it
 * holds a row for each analyte and each curve other than the reference. The first two tests are
 * data driven and check the filled and the empty table. The last two change the experiments,
 * plates or analytes under a live model and check that it follows, so the reference has to be set
 * before the change.
 */
#include "../common/PotencyFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "CustomDataRole.h"
#include "FuzzyCompare.h"
#include "SingleAnalyteCurvePotencyModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace TestDocumentFixture;

class tst_SingleAnalyteCurvePotencyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void rows_data();
    void rows();
    void emptyTables_data();
    void emptyTables();
    void followsTheTest();
    void renames();
};

namespace {

// Reads a whole column from top to bottom, so that one comparison covers the texts, their order
// and the number of rows.
QStringList column(const QAbstractItemModel& model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, c).data().toString());
    return texts;
}

const QStringList defaultTitles { "Curve", "Parallelism", "Relative Potency", "CI Low", "CI High" };

} // namespace

void tst_SingleAnalyteCurvePotencyModel::rows_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("titles");
    // An empty header list makes the model fall back on its own five titles, so the expected
    // titles differ from the input here.
    QTest::newRow("default titles") << QStringList() << defaultTitles;
    // A given list replaces the defaults completely: "Analyte" takes column 1 in place of
    // "Parallelism", and there is no "CI High".
    QTest::newRow("report titles with analyte") << QStringList { "Curve", "Analyte", "Relative Potency",
        "CI Low" } << QStringList { "Curve", "Analyte", "Relative Potency", "CI Low" };
}

void tst_SingleAnalyteCurvePotencyModel::rows()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, titles);
    const auto test = buildWithPotency();
    SingleAnalyteCurvePotencyModel model(potencyExperiment, test, headers);
    // In this mode a broken model rule is reported as a test failure. The tester is attached while
    // the table is empty, so it also watches the rows arrive.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.setReferenceCurve(0);

    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header.append(model.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(header, titles);

    // Grouped by analyte in the analytes' order, then in curve order, the reference left out.
    QCOMPARE(column(model, 0), QStringList({ test1(), test2(), test3(), test1(), test2(), test3() }));
    // Two analytes times three compared curves give six rows. Row 4, for example, is the second
    // curve of TNF-a.
    const QList<int> analyteOfRow { il6, il6, il6, tnf, tnf, tnf };
    // Figures are found by title because the header list decides the columns; both lists give 2
    // and 3 here.
    const int potency = titles.indexOf(QStringLiteral("Relative Potency"));
    const int low = titles.indexOf(QStringLiteral("CI Low"));
    for (int r = 0; r < model.rowCount(); ++r) {
        const int analyte = analyteOfRow.at(r);
        const QString name = test->analytes()->byId(analyte)->name();
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            QCOMPARE(index.data(AnalyteIdRole).toInt(), analyte);
            QCOMPARE(index.data(AnalyteNameRole).toString(), name);
            QCOMPARE(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Figures carry their name for the display rules; the curve and analyte cells none.
            QCOMPARE(index.data(ColumnNameRole).toString(),
                c >= 1 && titles.at(c) != "Analyte" ? titles.at(c) : QString());
        }
        if (titles.contains(QStringLiteral("Analyte")))
            QCOMPARE(model.index(r, 1).data().toString(), name);
        const QString curve = model.index(r, 0).data().toString();
        // This curve has no potency to report. Potency and limit hold the text "N/A", while
        // parallelism stays a number, 0.0.
        if (curve == test3()) {
            QCOMPARE(model.index(r, potency).data().toString(), QStringLiteral("N/A"));
            QCOMPARE(model.index(r, low).data().toString(), QStringLiteral("N/A"));
            if (titles.contains(QStringLiteral("Parallelism")))
                QCOMPARE(model.index(r, 1).data(), QVariant(0.0));
        } else {
            // The library's line fits reach the shift within a few parts in 1e8.
            COMPARE_DOUBLE(model.index(r, potency).data().toDouble(), potencyOf(curve, analyte), 1e-6);
            // The lower limit is held against the potency itself: the interval is so narrow that
            // both agree within the tolerance.
            COMPARE_DOUBLE(model.index(r, low).data().toDouble(), potencyOf(curve, analyte), 1e-6);
        }
    }
}

void tst_SingleAnalyteCurvePotencyModel::emptyTables_data()
{
    QTest::addColumn<int>("experiment");
    QTest::addColumn<int>("reference");
    QTest::newRow("no reference") << potencyExperiment << -1;
    // The experiment has four curves, the reference and three others, so the valid positions are 0
    // to 3 and 4 is the first one beyond.
    QTest::newRow("reference beyond the curves") << potencyExperiment << 4;
    QTest::newRow("the reference is the only curve") << experiment << 0;
    QTest::newRow("no such experiment") << 99 << 0;
}

void tst_SingleAnalyteCurvePotencyModel::emptyTables()
{
    QFETCH(int, experiment);
    QFETCH(int, reference);
    const auto test = buildWithPotency();
    SingleAnalyteCurvePotencyModel model(experiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setReferenceCurve(reference);
    QCOMPARE(model.rowCount(), 0);
    // The columns don't depend on the rows: with no header list the five default titles remain,
    // even for an unknown experiment.
    QCOMPARE(model.columnCount(), 5);
}

void tst_SingleAnalyteCurvePotencyModel::followsTheTest()
{
    const auto test = buildWithPotency();
    SingleAnalyteCurvePotencyModel model(potencyExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setReferenceCurve(0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // A curve added to another experiment rebuilds this table too.
    test->experiments()->appendCurve(experiment, standard384(), {}, Qt::black, true);
    // The row count is 6 before and after, so the signal is the only sign that the rows were built
    // anew.
    QVERIFY(inserted.count() > 0);
    QCOMPARE(model.rowCount(), 6);

    // A new curve of its own experiment adds a row per analyte.
    test->experiments()->appendCurve(potencyExperiment, test1(), {}, Qt::black, true);
    QCOMPARE(model.rowCount(), 8);

    // Responses of "Test 1" on the reference's curve: potency 1 after the rebuild.
    inserted.clear();
    CPlates* plates = test->plates();
    // Each well gets the response that the potency curve gives at its own expected concentration.
    // Both curves then coincide, which makes their relative potency 1.
    for (const CWellLocation& well : block(0, 7, 8, 9)) {
        const double x = plates->byId(plate96)->well(well).expectedConcentration(il6);
        plates->setResponse(plate96, well, potencyResponse(il6, x), il6);
    }
    // Announced once, after the last well is written, so that the table is compared with the
    // complete set of responses.
    emit plates->dataChanged(plate96);
    QVERIFY(inserted.count() > 0);
    // Row 0 is "Test 1" for IL-6 and column 2 is the relative potency.
    QVERIFY(std::fabs(model.index(0, 2).data().toDouble() - 1.0) < 1e-6);
}

void tst_SingleAnalyteCurvePotencyModel::renames()
{
    const auto test = buildWithPotency();
    SingleAnalyteCurvePotencyModel model(potencyExperiment, test);
    model.setReferenceCurve(0);
    AnalyteFilterProxyModel proxy;
    proxy.setSourceModel(&model);

    // The analyte filter keeps working after a rename; the texts wait for the next rebuild.
    QVERIFY(test->analytes()->rename(tnf, QStringLiteral("TNF-alpha")));
    proxy.setAnalyteRowFilter(QStringLiteral("TNF-alpha"));
    // Three of the six rows belong to the renamed analyte, so the filter matches its current name.
    QCOMPARE(proxy.rowCount(), 3);
    QCOMPARE(proxy.index(0, 0).data().toString(), test1());

    // Called directly on the model. The curve has a row per analyte, so the new name must show up
    // twice, with the order unchanged.
    model.onGroupRenamed(plate96, test2(), QStringLiteral("Lot B"));
    QCOMPARE(column(model, 0), QStringList({ test1(), "Lot B", test3(), test1(), "Lot B", test3() }));
}

QTEST_MAIN(tst_SingleAnalyteCurvePotencyModel)
#include "tst_singleanalytecurvepotencymodel.moc"
