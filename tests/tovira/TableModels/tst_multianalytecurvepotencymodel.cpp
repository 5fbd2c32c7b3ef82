/*
 * Checks the table that shows the potency figures of an experiment's test curves, with one column
 * per analyte and four rows per curve. The model stays empty until a reference curve is set, so
 * the tests call setReferenceCurve() before reading cells. They compare cells with the factors the
 * fixture built the curves with, then filter the rows to one figure through the proxy. The last
 * two tests change the document and expect the model to follow changes to its own experiment and
 * to the names of its analytes.
 */
#include "../common/PotencyFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "CustomDataRole.h"
#include "FuzzyCompare.h"
#include "MultiAnalyteCurvePotencyModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace TestDocumentFixture;

class tst_MultiAnalyteCurvePotencyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void rows_data();
    void rows();
    void statisticFilter();
    void followsItsExperimentOnly();
    void analyteRename();
};

namespace {

QStringList headers(const QAbstractItemModel& model)
{
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    return titles;
}

// The order matters: the index here is the row's place within its curve's block of four.
const QStringList figures { "Parallelism", "Relative Potency", "CI Low", "CI High" };

} // namespace

void tst_MultiAnalyteCurvePotencyModel::rows_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("titles");
    // An empty list of columns asks for the curve column followed by the analytes. A given list is
    // kept as it stands, including a name that matches no analyte.
    QTest::newRow("every analyte") << QStringList() << QStringList { "Curve", il6Name(), tnfName() };
    QTest::newRow("report order and a stranger") << QStringList { "Curve", tnfName(), "Nope", il6Name() }
                                                 << QStringList { "Curve", tnfName(), "Nope", il6Name() };
}

void tst_MultiAnalyteCurvePotencyModel::rows()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, titles);
    const auto test = buildWithPotency();
    MultiAnalyteCurvePotencyModel model(potencyExperiment, test, given);
    // The tester stays attached while the model is filled, so wrong row signals during the filling
    // also fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.setReferenceCurve(0);
    QCOMPARE(headers(model), titles);

    // Four rows per test curve, one per figure, the curves in their order.
    QCOMPARE(model.rowCount(), 12);
    // The row number gives both parts: row 6 is in block 6 / 4 = 1, the second curve, at place 6 %
    // 4 = 2, "CI Low".
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString curve = QList<QString> { test1(), test2(), test3() }.at(r / 4);
        const QString figure = figures.at(r % 4);
        QCOMPARE(model.index(r, 0).data().toString(), curve);
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            QCOMPARE(index.data(ColumnNameRole).toString(), figure);
            QCOMPARE(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c == 0)
                continue;
            const QString title = titles.at(c);
            if (title == QLatin1String("Nope")) {
                // An unknown column has no data at all, which differs from the "N/A" text of a
                // figure that could not be computed.
                QVERIFY(!index.data().isValid());
                continue;
            }
            const int analyte = title == il6Name() ? il6 : tnf;
            // For the shifted curves both limits are checked against the same factor as the
            // potency, because an exact shift leaves an interval of almost no width.
            if (curve == test3())
                QCOMPARE(index.data(), figure == "Parallelism" ? QVariant(0.0) : QVariant("N/A"));
            else if (figure == "Parallelism")
                QVERIFY(std::fabs(index.data().toDouble() - 1.0) < 1e-6);
            else
                QVERIFY(std::fabs(index.data().toDouble() / potencyOf(curve, analyte) - 1.0) < 1e-6);
        }
    }
}

void tst_MultiAnalyteCurvePotencyModel::statisticFilter()
{
    const auto test = buildWithPotency();
    MultiAnalyteCurvePotencyModel model(potencyExperiment, test);
    model.setReferenceCurve(0);
    AnalyteFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setStatisticRowFilter(QStringLiteral("Relative Potency"));
    // One of the four rows per curve passes the filter, so 12 rows become 3. Proxy row 1 is then
    // source row 5, the potency of the second curve.
    QCOMPARE(proxy.rowCount(), 3);
    QCOMPARE(proxy.index(1, 0).data().toString(), test2());
    COMPARE_DOUBLE(proxy.index(1, 1).data().toDouble(), potencyOf(test2(), il6), 1e-6);
    COMPARE_DOUBLE(proxy.index(1, 2).data().toDouble(), potencyOf(test2(), tnf), 1e-6);
}

void tst_MultiAnalyteCurvePotencyModel::followsItsExperimentOnly()
{
    const auto test = buildWithPotency();
    MultiAnalyteCurvePotencyModel model(potencyExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setReferenceCurve(0);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A curve added to another experiment must not touch this model. Since an update of its own
    // shows up as removed rows, a count of 0 means that it was not rebuilt.
    test->experiments()->appendCurve(experiment, standard384(), {}, Qt::black, true);
    QCOMPARE(removed.count(), 0);
    // The fourth test curve brings its own block: 4 * 4 = 16 rows.
    test->experiments()->appendCurve(potencyExperiment, test1(), {}, Qt::black, true);
    QVERIFY(removed.count() > 0);
    QCOMPARE(model.rowCount(), 16);
    // The reference has index 0 and the first three test curves 1 to 3, so the added curve is at
    // 4.
    test->experiments()->removeCurve(potencyExperiment, 4);
    QCOMPARE(model.rowCount(), 12);
}

void tst_MultiAnalyteCurvePotencyModel::analyteRename()
{
    const auto test = buildWithPotency();
    // A report's own column order: the renamed analyte's column is found by its id.
    MultiAnalyteCurvePotencyModel model(potencyExperiment, test, { "Curve", tnfName() });
    model.setReferenceCurve(0);
    QVERIFY(test->analytes()->rename(tnf, QStringLiteral("TNF-alpha")));
    QCOMPARE(headers(model), QStringList({ "Curve", "TNF-alpha" }));
    // This analyte has no column here, so its new name must leave the titles unchanged.
    QVERIFY(test->analytes()->rename(il6, QStringLiteral("IL-6 (h)")));
    QCOMPARE(headers(model), QStringList({ "Curve", "TNF-alpha" }));
    // Rebuilt under the new title, the column still holds that analyte's figures.
    model.repopulateModel();
    // Row 1 is the relative potency of the first test curve, and column 1 the renamed analyte.
    COMPARE_DOUBLE(model.index(1, 1).data().toDouble(), potencyOf(test1(), tnf), 1e-6);
}

QTEST_MAIN(tst_MultiAnalyteCurvePotencyModel)
#include "tst_multianalytecurvepotencymodel.moc"
