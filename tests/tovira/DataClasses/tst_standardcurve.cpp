/*
 * Tests how a standard curve is built from the wells of a plate and what it reports before,
 * without and after a fit. The helpers fill plates with a group named Std for one analyte.
 * Constructing the curve from such a plate gathers its points, replicate counts and outliers, and
 * a separate call to fit with the shared fitting interface fills in the id, parameters and slope.
 * That interface is created once in initTestCase, while plates and curves are local to each slot.
 */
#include "CurveFittingApi.h"
#include "CurveFixture.h"
#include "StandardCurve.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace CurveFixture;

namespace {

constexpr int analyte = 7;

CGroupData standardGroup()
{
    CGroupData group(CGroupData::Standard);
    group.setName(QStringLiteral("Std"));
    return group;
}

// Sets up one standard well. The replicate number belongs to the well as a whole, while
// concentration, response and outlier mark are stored per analyte, so a curve for another analyte
// id would not see them.
void placeWell(CPlateData& plate, const QString& name, int replicate, double expected, double response,
    bool outlier = false)
{
    const CWellLocation location(name);
    plate.setGroup({ location }, standardGroup());
    plate.setReplicateGroup(location, replicate);
    plate.setExpectedConcentration(location, expected, analyte);
    plate.setResponse(location, response, analyte);
    plate.setOutlier(location, outlier, analyte);
}

// A 384-well plate whose group Std holds the eight-level standard series of the given shape.
CPlateData seriesPlate(const std::function<double(double)>& response)
{
    CPlateData plate(CPlateData::Plate384);
    plate.setGroup(standardWells(), standardGroup());
    CReplicateData layout = standardLayout();
    // The layout must carry the analyte id used here, as the concentrations are read back under
    // that id a few lines below.
    layout.setAnalytes({ analyte });
    plate.applyReplicateData(layout, CGroupData::Standard, standardWells());
    // Has to follow applyReplicateData, because each response is computed from the expected
    // concentration which that call put into the well.
    for (const CWellLocation& location : standardWells())
        plate.setResponse(location, response(plate.well(location).expectedConcentration(analyte)), analyte);
    return plate;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

class TestStandardCurve : public QObject
{
    Q_OBJECT

    QSharedPointer<CurveFittingApi> m_api;

    // Builds and fits in one step and returns the curve by value. It does not check that the fit
    // worked, so callers look at the curve id or hasFit where it matters.
    StandardCurve fitted(const CPlateData& plate, CCurveFit::FitOption option)
    {
        StandardCurve curve(plate, QStringLiteral("Std"), option, analyte);
        curve.fit(m_api);
        return curve;
    }

private slots:
    // Qt Test runs this once before the other slots, so m_api is set for every fit.
    void initTestCase()
    {
        startUpLikeTheProgram();
        m_api = QSharedPointer<CurveFittingApi>::create(instrumentConfiguration(), userConfiguration());
    }

    void pointsByReplicateSet()
    {
        CPlateData plate(CPlateData::Plate96);
        placeWell(plate, QStringLiteral("B1"), 2, 10.0, 11.0);
        placeWell(plate, QStringLiteral("B2"), 2, 10.0, 12.0);
        placeWell(plate, QStringLiteral("B3"), 2, 10.0, 13.0);
        placeWell(plate, QStringLiteral("A1"), 1, 100.0, 101.0);
        placeWell(plate, QStringLiteral("A2"), 1, 100.0, 102.0, true);
        placeWell(plate, QStringLiteral("A3"), 1, 100.0, 103.0);

        const StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        // The sets come by falling concentration, although the wells at 10 were placed first. The
        // outlier A2 is taken out of the 100 set, leaving 2 of its 3 wells, so the counts 2 and 3
        // add up to the 5 points. Counts and points must stay in step, since the counts alone tell
        // which points belong together.
        QCOMPARE(curve.replicateCounts(), (QList<unsigned char> { 2, 3 }));
        QCOMPARE(curve.concentrations(), (QList<double> { 100, 100, 10, 10, 10 }));
        QCOMPARE(curve.responses(), (QList<double> { 101, 103, 11, 12, 13 }));
        QCOMPARE(curve.pointWells().first(), CWellLocation(QStringLiteral("A1")));
        QCOMPARE(curve.outlierWells().size(), 1);
        QCOMPARE(curve.outlierLocations(), QList<CWellLocation> { CWellLocation(QStringLiteral("A2")) });
        // No fit has run yet, so the id is empty and the limit still holds its marker -1.
        QVERIFY(curve.curveId().isEmpty());
        QCOMPARE(curve.lloq(), -1.0);
    }

    void wellsWithoutReplicateNumberGiveOnePoint()
    {
        CPlateData plate(CPlateData::Plate96);
        placeWell(plate, QStringLiteral("C1"), 0, 5.0, 50.0);
        placeWell(plate, QStringLiteral("A1"), 0, 5.0, 70.0);
        const StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        // Replicate number 0 means that none was given. Such wells do not form a set of two: just
        // one becomes a point, and it is A1, the first on the plate, although C1 was placed
        // earlier.
        QCOMPARE(curve.pointWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("A1")) });
        QCOMPARE(curve.replicateCounts(), QList<unsigned char> { 1 });
    }

    void equalConcentrationsKeepPlateOrder()
    {
        CPlateData plate(CPlateData::Plate96);
        // The replicate numbers run against the plate order on purpose. Sorting equal
        // concentrations by number would give C1, B1, A1, and so would fail here. D1 still comes
        // first because its concentration is higher.
        placeWell(plate, QStringLiteral("C1"), 5, 5.0, 1.0);
        placeWell(plate, QStringLiteral("A1"), 7, 5.0, 2.0);
        placeWell(plate, QStringLiteral("B1"), 6, 5.0, 3.0);
        placeWell(plate, QStringLiteral("D1"), 8, 50.0, 4.0);
        const StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        const QList<CWellLocation> expected { CWellLocation(QStringLiteral("D1")),
            CWellLocation(QStringLiteral("A1")), CWellLocation(QStringLiteral("B1")),
            CWellLocation(QStringLiteral("C1")) };
        QCOMPARE(curve.pointWells(), expected);
    }

    void groupThatIsNotOnThePlate()
    {
        CPlateData plate(CPlateData::Plate96);
        const StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        QVERIFY(curve.pointWells().isEmpty());
        QVERIFY(curve.replicateCounts().isEmpty());
    }

    void replicateSetTooLargeForItsCount()
    {
        CPlateData plate(CPlateData::Plate384);
        // Fills 300 wells along rows of 24, up to row index 12 and column index 11, all as one
        // replicate set. The count is kept in an unsigned char, where 300 would wrap to 44, so the
        // constructor warns and leaves the curve without points.
        for (int i = 0; i < 300; ++i)
            placeWell(plate, CWellLocation(i / 24, i % 24).toString(), 1, 10.0, 100.0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exceeds the limit of 255")));
        StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        QVERIFY(curve.responses().isEmpty());
        QVERIFY(curve.replicateCounts().isEmpty());
        // Fitting a curve that has no points must be harmless and leave it without an id.
        curve.fit(m_api);
        QVERIFY(curve.curveId().isEmpty());
    }

    void fitWithoutBridgeKeepsDefaults()
    {
        StandardCurve curve(seriesPlate(rising), QStringLiteral("Std"), CCurveFit::FourPL, analyte);
        // The empty braces give a null shared pointer, which fit has to accept. The values below
        // are therefore the ones a curve starts with: -1 for slope and mdd, but 0 for rSquared.
        curve.fit({});
        QVERIFY(curve.curveId().isEmpty());
        QVERIFY(curve.parameters().isEmpty());
        QCOMPARE(curve.slope(), -1.0);
        QCOMPARE(curve.mdd(), -1.0);
        QCOMPARE(curve.rSquared(), 0.0);
        QVERIFY(!curve.hasValidSlope());
        // The warning comes from equation(), which finds no parameters to write out, so it is
        // announced just before that call.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Couldn't determine equation for fit 0 params")));
        QVERIFY(curve.equation().isEmpty());
    }

    void outlierPointsNeedPositiveValues()
    {
        CPlateData plate = seriesPlate(rising);
        plate.setOutlier(CWellLocation(0, 0), true, analyte);
        plate.setOutlier(CWellLocation(1, 0), true, analyte);
        // A response of 0 keeps this outlier from becoming a point, though it still counts as an
        // outlier well. That gives 2 wells but 1 point, the one at concentration 1000. Both are
        // left out of the fit, so 22 of the 24 wells remain.
        plate.setResponse(CWellLocation(1, 0), 0.0, analyte);
        const StandardCurve curve = fitted(plate, CCurveFit::FourPL);
        QVERIFY(!curve.curveId().isEmpty());
        QCOMPARE(curve.outlierWells().size(), 2);
        QCOMPARE(curve.outlierPoints().size(), 1);
        QCOMPARE(curve.outlierPoints().first().x(), 1000.0);
        QCOMPARE(curve.responses().size(), 22);
    }

    void equationTexts()
    {
        const StandardCurve up = fitted(seriesPlate(rising), CCurveFit::FourPL);
        const QList<double> p = up.parameters();
        // The parameters come as bottom, slope, EC50, top, while the text names the top second and
        // the slope last, hence the order 0, 3, 2, 1. The slope is shown with 6 decimals and the
        // others with 2.
        QCOMPARE(up.equation(),
            QStringLiteral("y = %1 + (%2 - %1)/(1 + (%3/x)^%4)")
                .arg(fixed(p[0], 2), fixed(p[3], 2), fixed(p[2], 2), fixed(p[1], 6)));

        const StandardCurve down = fitted(seriesPlate(falling), CCurveFit::FourPL);
        QVERIFY(down.isCompetitive());
        const QList<double> q = down.parameters();
        // For a falling curve, bottom and top change places and the ratio is turned over to
        // x/EC50, compared with the rising text above.
        QCOMPARE(down.equation(),
            QStringLiteral("y = %1 + (%2 - %1)/(1 + (x/%3)^%4)")
                .arg(fixed(q[3], 2), fixed(q[0], 2), fixed(q[2], 2), fixed(q[1], 6)));

        const StandardCurve five = fitted(seriesPlate(rising), CCurveFit::FivePL);
        QCOMPARE(five.parameters().size(), 5);
        QVERIFY(five.equation().endsWith(QStringLiteral("^") + fixed(five.parameters()[4], 6)));

        const StandardCurve line = fitted(seriesPlate(rising), CCurveFit::Linear);
        const QList<double> l = line.parameters();
        QCOMPARE(l.size(), 4);
        // A line also reports 4 parameters, but only the last, its slope, and the first, its
        // intercept, appear in the text.
        QCOMPARE(line.equation(), QStringLiteral("y = %1x + %2").arg(fixed(l[3], 2), fixed(l[0], 2)));

        const StandardCurve spline = fitted(seriesPlate(rising), CCurveFit::CubicSpline);
        QVERIFY(!spline.parameters().isEmpty());
        // The first spline parameter decides whether there is a text: with 3 it lists kx, ky and
        // kyp, otherwise the equation is empty and a warning is given. Both outcomes are accepted,
        // as the result depends on the fit.
        if (spline.parameters().first() == 3.0) {
            const QStringList parts = spline.equation().split(QStringLiteral(") "));
            QCOMPARE(parts.size(), 3);
            QVERIFY(parts[0].startsWith(QStringLiteral("kx = (")));
            QVERIFY(parts[1].startsWith(QStringLiteral("ky = (")));
            QVERIFY(parts[2].startsWith(QStringLiteral("kyp = (")));
        } else {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^Couldn't determine equation for fit 7")));
            QVERIFY(spline.equation().isEmpty());
        }
    }

    void equationOfEveryOption_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("falling");
        QTest::addColumn<QString>("format"); // %1 bottom, %2 slope, %3 EC50, %4 top, %5 asymmetry
        // The markers are numbered by parameter position, not by their place in the text, so one
        // fill order serves the rising and the falling forms.
        const QString four = QStringLiteral("y = %1 + (%4 - %1)/(1 + (%3/x)^%2)");
        const QString fourDown = QStringLiteral("y = %4 + (%1 - %4)/(1 + (x/%3)^%2)");
        const QString five = QStringLiteral("y = %1 + (%4 - %1)/((1 + (%3/x)^%2))^%5");
        const QString fiveDown = QStringLiteral("y = %4 + (%1 - %4)/((1 + (x/%3)^%2))^%5");
        QTest::newRow("4PL") << 0 << false << four;
        QTest::newRow("5PL") << 1 << false << five;
        QTest::newRow("2C 4PL") << 2 << false << four;
        QTest::newRow("2C 5PL") << 3 << false << five;
        QTest::newRow("Robust 5PL") << 4 << false << five;
        QTest::newRow("Robust 4PL") << 5 << false << four;
        QTest::newRow("competitive 5PL") << 1 << true << fiveDown;
        QTest::newRow("competitive Robust 5PL") << 4 << true << fiveDown;
        QTest::newRow("competitive Robust 4PL") << 5 << true << fourDown;
    }

    // The logistic options with the text of their parameter count, filled as documented.
    void equationOfEveryOption()
    {
        QFETCH(int, option);
        QFETCH(bool, falling);
        QFETCH(QString, format);
        // The fixture function needs its namespace here because the fetched bool falling hides the
        // name.
        const StandardCurve curve
            = fitted(seriesPlate(falling ? CurveFixture::falling : rising), CCurveFit::FitOption(option));
        QCOMPARE(curve.isCompetitive(), falling);
        const QList<double> p = curve.parameters();
        const bool fiveParameters = format.contains(QStringLiteral("%5"));
        QCOMPARE(p.size(), fiveParameters ? 5 : 4);
        // The first call replaces %1 to %4 and leaves %5 alone. The next arg call fills the lowest
        // marker left, which is then %5, so the order of the two calls matters.
        QString expected = format.arg(fixed(p[0], 2), fixed(p[1], 6), fixed(p[2], 2), fixed(p[3], 2));
        if (fiveParameters)
            expected = expected.arg(fixed(p[4], 6));
        QCOMPARE(curve.equation(), expected);
    }

    void slopeValidity()
    {
        QVERIFY(!StandardCurve().hasValidSlope());
        // Five falling levels: the spline is skipped, but the curve is known to be competitive.
        CPlateData plate(CPlateData::Plate96);
        // The concentrations are 1000, 500, about 333, 250 and 200 with responses from 10 to 50.
        // The response grows as the concentration drops, which is what makes the curve
        // competitive. Each level gets its own replicate number, so the curve has five points.
        for (int level = 0; level < 5; ++level)
            placeWell(plate, CWellLocation(level, 0).toString(), level + 1, 1000.0 / (level + 1),
                10.0 * (level + 1));
        StandardCurve curve(plate, QStringLiteral("Std"), CCurveFit::CubicSpline, analyte);
        curve.fit(m_api);
        QVERIFY(curve.curveId().isEmpty());
        QVERIFY(curve.isCompetitive());
        // Its slope is the marker -1 of a curve without a fit, not a falling curve's slope.
        QCOMPARE(curve.slope(), -1.0);
        QVERIFY(!curve.hasFit());
        QCOMPARE(curve.fitFailure(), CurveFitFailure::TooFewSplineLevels);
        QVERIFY(!curve.hasValidSlope());

        const StandardCurve up = fitted(seriesPlate(rising), CCurveFit::FourPL);
        // A rising curve needs a slope of at least 0 to be valid, so the marker -1 never passes
        // for one.
        QCOMPARE(up.hasValidSlope(), up.slope() >= 0.0);
        QCOMPARE(up.fitFailure(), CurveFitFailure::None);
        // A fitted competitive curve keeps any finite slope.
        const StandardCurve down = fitted(seriesPlate(falling), CCurveFit::FourPL);
        QVERIFY(down.isCompetitive() && down.hasFit());
        // Only plus infinity is ruled out for a fitted falling curve, so a negative slope is
        // accepted here, unlike for a rising one.
        QCOMPARE(down.hasValidSlope(), !(std::isinf(down.slope()) && down.slope() > 0.0));
    }

    void similarityAgainstUnknownReference()
    {
        const StandardCurve up = fitted(seriesPlate(rising), CCurveFit::FourPL);
        // A reference id that is not known must give an unsuitable result with both limits at the
        // marker -1, not a failure. The curve itself is fitted first, so the unknown id is the
        // only thing that differs from a normal comparison.
        const SuitabilityTesting result = up.assessSimilarity(QStringLiteral("no such curve"), m_api);
        QVERIFY(!result.suitable);
        QCOMPARE(result.rp_ll, -1.0);
        QCOMPARE(result.rp_ul, -1.0);
    }
};

QTEST_MAIN(TestStandardCurve)
#include "tst_standardcurve.moc"
