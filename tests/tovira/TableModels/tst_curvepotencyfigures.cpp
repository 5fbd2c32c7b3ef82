/*
 * Checks the four figures that compare a test curve with a reference curve: how a computed result
 * becomes a number or "N/A", and whether the computation finds a known shift. The first test fills
 * SuitabilityTesting by hand and needs no document, so it covers the display rules alone. The
 * second builds the potency document from the fixture, runs assess() on its curves and compares
 * the outcome with the factor they were built with. Both rely on the figures' enum values matching
 * the order of their names.
 */
#include "../common/PotencyFixture.h"
#include "CurvePotencyFigures.h"
#include "CustomDataRole.h"
#include "QuantitativeAnalysis.h"

#include <QStandardItem>
#include <QTest>

#include <cmath>
#include <limits>

using namespace TestDocumentFixture;

class tst_CurvePotencyFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void value_data();
    void value();
    void shiftedCurvesGiveTheirShift_data();
    void shiftedCurvesGiveTheirShift();
};

namespace {

// Sets just the fields that the figures are read from; the others keep their defaults.
SuitabilityTesting result(bool suitable, double parallelism, double potency, double low, double high)
{
    SuitabilityTesting r;
    r.suitable = suitable;
    r.parallelism = parallelism;
    r.relativePotency = potency;
    r.rp_ll = low;
    r.rp_ul = high;
    return r;
}

const QVariant na = QStringLiteral("N/A");

} // namespace

// Parallelism is shown whenever it was computed, even for an unsuitable curve. The other three
// also need a suitable result, and each number is then judged on its own.
void tst_CurvePotencyFigures::value_data()
{
    QTest::addColumn<bool>("suitable");
    QTest::addColumn<double>("parallelism");
    QTest::addColumn<double>("potency");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QVariantList>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("suitable") << true << 0.97 << 2.1 << 1.8 << 2.4 << QVariantList { 0.97, 2.1, 1.8, 2.4 };
    // Zero is a real outcome of the parallelism test and must be shown, unlike the preset -1,
    // which means not computed.
    QTest::newRow("parallelism 0 shown")
        << true << 0.0 << 2.1 << 1.8 << 2.4 << QVariantList { 0.0, 2.1, 1.8, 2.4 };
    QTest::newRow("not computed") << false << -1.0 << -1.0 << -1.0 << -1.0 << QVariantList { na, na, na, na };
    QTest::newRow("parallel but not suitable: values ignored")
        << false << 0.8 << 2.0 << 1.5 << 2.5 << QVariantList { 0.8, na, na, na };
    QTest::newRow("NaN parallelism") << false << nan << -1.0 << -1.0 << -1.0
                                     << QVariantList { na, na, na, na };
    // Suitable, but the interval could not be computed: its preset -1 is no ratio.
    QTest::newRow("limits not computed")
        << true << 1.0 << 2.0 << -1.0 << -1.0 << QVariantList { 1.0, 2.0, na, na };
    // Just the unusable limit is replaced: the lower limit 0.5 stays although the upper one is
    // infinite.
    QTest::newRow("infinite limit") << true << 1.0 << 2.0 << 0.5 << inf << QVariantList { 1.0, 2.0, 0.5, na };
}

void tst_CurvePotencyFigures::value()
{
    QFETCH(bool, suitable);
    QFETCH(double, parallelism);
    QFETCH(double, potency);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QVariantList, expected);
    const SuitabilityTesting r = result(suitable, parallelism, potency, low, high);
    const QStringList names = CurvePotencyFigures::names();
    QCOMPARE(names, QStringList({ "Parallelism", "Relative Potency", "CI Low", "CI High" }));
    for (int figure = 0; figure < 4; ++figure) {
        const QVariant value = CurvePotencyFigures::value(r, CurvePotencyFigures::Figure(figure));
        QCOMPARE(value, expected.at(figure));
        // createItem() hands over an item without an owner, so the pointer here deletes it at the
        // end of each pass.
        std::unique_ptr<QStandardItem> item(
            CurvePotencyFigures::createItem(r, CurvePotencyFigures::Figure(figure)));
        QCOMPARE(item->data(Qt::DisplayRole), expected.at(figure));
        // The item carries its figure's name in a role of its own, since the displayed value does
        // not tell which figure it is.
        QCOMPARE(item->data(ColumnNameRole).toString(), names.at(figure));
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    }
}

void tst_CurvePotencyFigures::shiftedCurvesGiveTheirShift_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("analyte");
    // Curve 0 is the reference in assess(), so the test curves start at 1.
    for (int curve : { 1, 2, 3 }) {
        for (int analyte : { il6, tnf })
            QTest::addRow("curve %d analyte %d", curve, analyte) << curve << analyte;
    }
}

void tst_CurvePotencyFigures::shiftedCurvesGiveTheirShift()
{
    QFETCH(int, curve);
    QFETCH(int, analyte);
    const auto test = buildWithPotency();
    const CExperimentData experiment = *test->experiments()->byId(potencyExperiment);
    const SuitabilityTesting r = CurvePotencyFigures::assess(test.data(), experiment, 0, curve, analyte);
    const QString name = experiment.curves().at(curve).standardName();
    // This curve is no shifted copy of the reference, so it has no factor to compare with and
    // leaves the test early.
    if (name == test3()) {
        // Too steep for the parallelism test: a parallelism of 0 and no potency.
        QVERIFY(!r.suitable);
        QCOMPARE(CurvePotencyFigures::value(r, CurvePotencyFigures::Parallelism), QVariant(0.0));
        QCOMPARE(CurvePotencyFigures::value(r, CurvePotencyFigures::RelativePotency), na);
        return;
    }
    // The curves are the reference moved along the concentration axis by k: potency k, parallel.
    const double k = potencyOf(name, analyte);
    QVERIFY(r.suitable);
    // Dividing by k makes the tolerance relative: for k = 2 the potency may be off by about 2e-6.
    QVERIFY2(std::fabs(r.relativePotency / k - 1.0) < 1e-6, qPrintable(QString::number(r.relativePotency)));
    QVERIFY(std::fabs(r.parallelism - 1.0) < 1e-6);
    // The curves match the reference exactly apart from the shift, so the interval can shrink to
    // almost nothing. The slack of 1e-9 keeps rounding from putting the potency just outside it.
    QVERIFY(r.rp_ll <= r.relativePotency * (1 + 1e-9) && r.relativePotency <= r.rp_ul * (1 + 1e-9));
}

QTEST_MAIN(tst_CurvePotencyFigures)
#include "tst_curvepotencyfigures.moc"
