// An xPONENT export read through the program's reader into a test and fitted through the plates'
// standard curves: a standard well whose Median cell the instrument left empty has no value and
// is left out of the fit as an excluded well is.

#include "../DataClasses/CurveFixture.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "ExcludedWell.h"
#include "XPonentCsvReader.h"
#include "XPonentExportBuilder.h"

#include <QTest>

#include <cmath>

using namespace xponenttest;

namespace {

// The median that marks the well whose cell is emptied.
constexpr double markedMedian = 4321.25;
const CWellLocation markedWell(QStringLiteral("B3"));

// One plate: six standards in duplicate (A and B of columns 1 to 6) on a 4PL curve, a sample in C1.
Export sixStandards()
{
    Export e;
    e.analytes = { "IL-6" };
    e.beadIds = { 19 };
    e.units = { "pg/mL" };
    int index = 1;
    for (int level = 0; level < 6; ++level) {
        const double conc = 1000.0 / std::pow(3.0, level);
        const QString sample = QStringLiteral("Standard%1").arg(level + 1);
        for (const char row : { 'A', 'B' }) {
            const double scatter = row == 'A' ? 1.02 : 0.985;
            double median = (50.0 + 29950.0 / (1.0 + std::pow(100.0 / conc, 1.2))) * scatter;
            const QString well = QStringLiteral("%1%2").arg(QLatin1Char(row)).arg(level + 1);
            if (CWellLocation(well) == markedWell)
                median = markedMedian;
            e.wells.append(
                { QStringLiteral("%1(1,%2)").arg(index++).arg(well), sample, { median }, { 60 }, "1" });
        }
        e.standards.append({ sample, { conc } });
    }
    e.wells.append(
        { QStringLiteral("%1(1,C1)").arg(index), QStringLiteral("Sample1"), { 2500.0 }, { 60 }, "1" });
    return e;
}

QSharedPointer<CTest> read(const QByteArray& bytes)
{
    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(),
        CurveFixture::instrumentConfiguration(), CurveFixture::userConfiguration(), false);
    test->setDataType(QStringLiteral("Luminex"));
    XPonentCsvReader reader(bytes);
    if (!reader.load(*test))
        return {};
    return test;
}

StandardCurve curveOf(CTest& test)
{
    CPlates* plates = test.plates();
    const CPlateData* plate = plates->at(0);
    const QString group = plate->well(CWellLocation(QStringLiteral("A1"))).group().name();
    return plates->standardCurve(group, CCurveFit::FourPL, test.analytes()->idAt(0));
}

} // namespace

class tst_XPonentStandardFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CurveFixture::startUpLikeTheProgram(); }
    void emptyMedianLeftOutOfTheFit();
};

void tst_XPonentStandardFit::emptyMedianLeftOutOfTheFit()
{
    const QByteArray full = sixStandards().bytes();
    QByteArray blanked = full;
    const int median = blanked.indexOf("\"DataType:\",\"Median\"");
    const QByteArray marked = "\"" + QByteArray::number(markedMedian, 'g', 17) + "\"";
    const int cell = blanked.indexOf(marked, median);
    QVERIFY(cell > median && cell < blanked.indexOf("\"DataType:\",\"Count\""));
    blanked.replace(cell, marked.size(), "\"\"");

    // The well without a median has no value.
    const QSharedPointer<CTest> withEmptyCell = read(blanked);
    QVERIFY(withEmptyCell);
    const int analyte = withEmptyCell->analytes()->idAt(0);
    QVERIFY(std::isnan(withEmptyCell->plates()->at(0)->well(markedWell).response(analyte)));

    const StandardCurve curve = curveOf(*withEmptyCell);
    QVERIFY(!curve.curveId().isEmpty());
    QCOMPARE(curve.responses().size(), 11);
    QVERIFY(!curve.pointWells().contains(markedWell));
    for (double r : curve.responses())
        QVERIFY(std::isfinite(r));
    QVERIFY(curve.rSquared() > 0.99);

    // The same fit as the full export with that well excluded for the analyte.
    const QSharedPointer<CTest> excluded = read(full);
    QVERIFY(excluded);
    excluded->plates()->markOutliers(excluded->plates()->idAt(0),
        { ExcludedWell(excluded->analytes()->idAt(0), markedWell, QStringLiteral("no median")) });
    const StandardCurve reference = curveOf(*excluded);
    QCOMPARE(curve.parameters(), reference.parameters());
    QCOMPARE(curve.lloq(), reference.lloq());
    QCOMPARE(curve.curvePoints(), reference.curvePoints());

    // Kept, the marked well (far off the curve) would change the fit.
    const QSharedPointer<CTest> kept = read(full);
    QVERIFY(kept);
    QVERIFY(curveOf(*kept).parameters() != curve.parameters());
}

QTEST_MAIN(tst_XPonentStandardFit)
#include "tst_xponentstandardfit.moc"
