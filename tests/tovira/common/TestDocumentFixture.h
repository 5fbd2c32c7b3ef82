#pragma once

// One small, fully known test document for the tests of pages, views and models. It is built through
// the manager setters (no commands, so the undo stack and audit trail start empty) with the
// algorithm configuration of the build, so curves are fitted by the real library.
//
// Analytes (ids 1 and 2):
//   "IL-6"   units "pg/mL", bead id 12, precision 2, responses on 4PL a=50,  d=30000, c=120, b=1.2
//   "TNF-a"  units "ng/mL", bead id 27, precision 1, responses on 4PL a=20,  d=18000, c=60,  b=0.9
//
// "Plate 1" (id 1), 96 wells; replicate sets run across (horizontal pairs):
//   "Standard 1"  standard, A1..H2: sets of 2 in rows A..H, top IL-6 3000 / TNF-a 1000, factor 3,
//                 high to low, row H the blank (0); replicate numbers 1..8
//   "Control 1"   control,  A3,A4 (IL-6 400, TNF-a 150) and B3,B4 (100, 37.5): factor 4
//   "Unknown 1"   unknown,  A5..D6: pairs in rows A..D, dilution factor 2 on every well,
//                 sample ids "S-01".."S-04", responses of the well concentrations unknownLevels()
//   run status 1 (measured) on every grouped well except D6, which has 2 (empty scan)
//
// "Plate 2" (id 2), 384 wells, quadrants named "Quadrant 1".."Quadrant 4":
//   "Standard 2"  standard, A9..H10 (rows A..H, columns 9 and 10: spans quadrants), pairs across,
//                 top IL-6 1000 / TNF-a 500, factor 2, blank in row H
//   "Control 2"   control, A12,A14 and C12,C14 (all in quadrant 2), pairs across, top IL-6 200 /
//                 TNF-a 100, factor 5
//   "Unknown 2"   unknown, J17,J19, L17,L19, N17,N19 (all in quadrant 3), pairs across, dilution 10,
//                 sample ids "P-01".."P-03"
//   run status 1 on the standards, 2 on N19; no status elsewhere. Wells A1..F6 are left empty.
//
// Data type "Generic", as the generic input reader sets it, so the display rules are loaded.
//
// "Experiment 1" (id 1), quantitative: one curve on "Standard 1", 4PL for both analytes, with
// "Standard 1", "Control 1" and "Unknown 1" as its sample groups.

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "FlagDataRule.h"
#include "SecurityPolicy.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <cmath>

namespace TestDocumentFixture {

constexpr int il6 = 1;
constexpr int tnf = 2;
constexpr int plate96 = 1;
constexpr int plate384 = 2;
constexpr int experiment = 1;

inline QString il6Name()
{
    return QStringLiteral("IL-6");
}
inline QString tnfName()
{
    return QStringLiteral("TNF-a");
}
inline QString plate96Name()
{
    return QStringLiteral("Plate 1");
}
inline QString plate384Name()
{
    return QStringLiteral("Plate 2");
}
inline QString standard96()
{
    return QStringLiteral("Standard 1");
}
inline QString control96()
{
    return QStringLiteral("Control 1");
}
inline QString unknown96()
{
    return QStringLiteral("Unknown 1");
}
inline QString standard384()
{
    return QStringLiteral("Standard 2");
}
inline QString control384()
{
    return QStringLiteral("Control 2");
}
inline QString unknown384()
{
    return QStringLiteral("Unknown 2");
}
inline QString experimentName()
{
    return QStringLiteral("Experiment 1");
}

// The value types the program's entry registers; every test has the program's identity already.
inline void startUp()
{
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
}

// The response of a well concentration x on the analyte's curve (x <= 0 gives the zero-dose level).
inline double fourPL(int analyteId, double x)
{
    const bool first = analyteId == il6;
    const double a = first ? 50.0 : 20.0;
    const double d = first ? 30000.0 : 18000.0;
    const double c = first ? 120.0 : 60.0;
    const double b = first ? 1.2 : 0.9;
    return x <= 0.0 ? a : d + (a - d) / (1.0 + std::pow(x / c, b));
}

// Well concentrations (IL-6, then TNF-a) of the four samples of "Unknown 1", rows A..D.
inline QList<QPair<double, double>> unknownLevels()
{
    return { { 250.0, 90.0 }, { 80.0, 30.0 }, { 20.0, 8.0 }, { 5.0, 2.0 } };
}

// An empty test with the build's algorithm configuration; a null policy gives the built-in one.
inline QSharedPointer<CTest> newTest(QSharedPointer<SecurityPolicy> policy = {})
{
    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->setAlgorithmConfigFileLocation(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
    return QSharedPointer<CTest>::create(
        policy, instrument, QSharedPointer<CUserConfigurationFile>::create(), false);
}

// Wells of the rows and columns given (zero-based, inclusive), row by row.
inline QList<CWellLocation> block(int firstRow, int lastRow, int firstColumn, int lastColumn, int step = 1)
{
    QList<CWellLocation> result;
    for (int row = firstRow; row <= lastRow; row += step) {
        for (int column = firstColumn; column <= lastColumn; column += step)
            result.append(CWellLocation(row, column));
    }
    return result;
}

namespace detail {

    inline CReplicateData layout(
        int count, int direction, double top1, double top2, double factor, bool blank)
    {
        CReplicateData data(count, direction, 0.0, 1, factor, blank);
        data.setTopConcentration(top1, il6);
        data.setTopConcentration(top2, tnf);
        return data;
    }

    // Responses of every well of the group from its expected concentrations.
    inline void respondByExpected(CPlates* plates, int plateId, const QList<CWellLocation>& wells)
    {
        for (const CWellLocation& well : wells) {
            const CWellData data = plates->byId(plateId)->well(well);
            for (int analyte : { il6, tnf })
                plates->setResponse(
                    plateId, well, fourPL(analyte, data.expectedConcentration(analyte)), analyte);
        }
    }

} // namespace detail

inline QSharedPointer<CTest> build(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = newTest(policy);
    test->setDataType(QStringLiteral("Generic"));
    CAnalytes* analytes = test->analytes();
    const int first = analytes->add(il6Name());
    const int second = analytes->add(tnfName());
    Q_ASSERT(first == il6 && second == tnf);
    analytes->setUnits(il6, QStringLiteral("pg/mL"));
    analytes->setUnits(tnf, QStringLiteral("ng/mL"));
    analytes->setBeadId(il6, 12);
    analytes->setBeadId(tnf, 27);
    analytes->setPrecision(il6, 2);
    analytes->setPrecision(tnf, 1);

    CPlates* plates = test->plates();
    const int small = plates->add(plate96Name());
    const int large = plates->add(plate384Name());
    Q_ASSERT(small == plate96 && large == plate384);
    plates->setPlateSize(plate96, CPlateData::Plate96);

    using detail::layout;
    using detail::respondByExpected;

    // Plate 1.
    const QList<CWellLocation> standard1 = block(0, 7, 0, 1);
    plates->groupWells(
        plate96, standard1, CGroupData::Standard, layout(2, 1, 3000.0, 1000.0, 3.0, true), standard96());
    respondByExpected(plates, plate96, standard1);
    const QList<CWellLocation> control1 = block(0, 1, 2, 3);
    plates->groupWells(
        plate96, control1, CGroupData::Control, layout(2, 1, 400.0, 150.0, 4.0, false), control96());
    respondByExpected(plates, plate96, control1);
    const QList<CWellLocation> unknown1 = block(0, 3, 4, 5);
    plates->groupWells(
        plate96, unknown1, CGroupData::Unknown, layout(2, 1, 0.0, 0.0, 2.0, false), unknown96());
    const QList<QPair<double, double>> levels = unknownLevels();
    for (const CWellLocation& well : unknown1) {
        const QPair<double, double> level = levels.at(well.row());
        plates->setSampleId(
            plate96, well, QStringLiteral("S-%1").arg(well.row() + 1, 2, 10, QLatin1Char('0')));
        plates->setResponse(plate96, well, fourPL(il6, level.first), il6);
        plates->setResponse(plate96, well, fourPL(tnf, level.second), tnf);
    }
    for (const QList<CWellLocation>& wells : { standard1, control1, unknown1 }) {
        for (const CWellLocation& well : wells)
            plates->setRunStatus(plate96, well, 1);
    }
    plates->setRunStatus(plate96, CWellLocation(3, 5), 2);

    // Plate 2.
    const QList<CWellLocation> standard2 = block(0, 7, 8, 9);
    plates->groupWells(
        plate384, standard2, CGroupData::Standard, layout(2, 1, 1000.0, 500.0, 2.0, true), standard384());
    respondByExpected(plates, plate384, standard2);
    for (const CWellLocation& well : standard2)
        plates->setRunStatus(plate384, well, 1);
    const QList<CWellLocation> control2 = block(0, 2, 11, 13, 2);
    plates->groupWells(
        plate384, control2, CGroupData::Control, layout(2, 1, 200.0, 100.0, 5.0, false), control384());
    respondByExpected(plates, plate384, control2);
    const QList<CWellLocation> unknown2 = block(9, 13, 16, 18, 2);
    plates->groupWells(
        plate384, unknown2, CGroupData::Unknown, layout(2, 1, 0.0, 0.0, 10.0, false), unknown384());
    for (const CWellLocation& well : unknown2) {
        plates->setSampleId(
            plate384, well, QStringLiteral("P-%1").arg((well.row() - 9) / 2 + 1, 2, 10, QLatin1Char('0')));
        plates->setResponse(plate384, well, fourPL(il6, 30.0 * (well.row() - 8)), il6);
        plates->setResponse(plate384, well, fourPL(tnf, 10.0 * (well.row() - 8)), tnf);
    }
    plates->setRunStatus(plate384, CWellLocation(13, 18), 2);

    CExperiments* experiments = test->experiments();
    const int id = experiments->add(experimentName());
    Q_ASSERT(id == experiment);
    experiments->setExperimentType(id, CExperimentData::Quantitative);
    experiments->appendCurve(id, standard96(), { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } },
        QColor(31, 119, 180), true);
    experiments->addSampleGroup(id, 0, control96(), CGroupData::colorForType(CGroupData::Control));
    experiments->addSampleGroup(id, 0, unknown96(), CGroupData::colorForType(CGroupData::Unknown));
    return test;
}

// A second curve of "Experiment 1" on "Standard 2" of the 384-well plate, coloured (228, 0, 43), 5PL for
// IL-6 and 4PL for TNF-a, with "Standard 2", "Control 2" and "Unknown 2" as its sample groups. Added
// through the manager setters, like the rest of the document.
inline QColor secondCurveColor()
{
    return QColor(228, 0, 43);
}

inline void addSecondCurve(CTest& test)
{
    CExperiments* experiments = test.experiments();
    experiments->appendCurve(experiment, standard384(),
        { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }, secondCurveColor(), true);
    experiments->addSampleGroup(experiment, 1, control384(), CGroupData::colorForType(CGroupData::Control));
    experiments->addSampleGroup(experiment, 1, unknown384(), CGroupData::colorForType(CGroupData::Unknown));
}

// Raw signal values, opt-in on top of build(): every measured grouped well (run status not 0) of
// both plates gets, per analyte, the five values below (key order "Defects", "Noise", "Response",
// "SNR", "Scan Mode"; Scan Mode 0 in even rows, 1 in odd ones). Noise runs through 4.0 .. 6.7 in steps of
// 0.3, so a rule "Noise < 5" catches the wells whose step is 0, 1, 2 or 3 (4.9 the highest of them).
inline QStringList rawSignalNames()
{
    return { QStringLiteral("Defects"), QStringLiteral("Noise"), QStringLiteral("Response"),
        QStringLiteral("SNR"), QStringLiteral("Scan Mode") };
}

inline double rawNoise(const CWellLocation& well, int analyteId)
{
    return 4.0 + 0.3 * ((well.row() + 2 * well.column() + analyteId) % 10);
}

inline QMap<QString, double> rawSignalsOf(const CWellData& data, const CWellLocation& well, int analyteId)
{
    const double noise = rawNoise(well, analyteId);
    const double response = data.response(analyteId);
    return { { QStringLiteral("Response"), response }, { QStringLiteral("Noise"), noise },
        { QStringLiteral("SNR"), response / noise },
        { QStringLiteral("Scan Mode"), well.row() % 2 == 0 ? 0.0 : 1.0 },
        { QStringLiteral("Defects"), double((well.row() + well.column()) % 3) } };
}

inline void addRawSignals(const QSharedPointer<CTest>& test)
{
    CPlates* plates = test->plates();
    for (int p = 0; p < plates->count(); ++p) {
        CPlateData* plate = plates->editableAt(p);
        for (const CWellLocation& well : plate->wellLocations()) {
            const CWellData data = plate->well(well);
            if (data.runStatus() == 0 || data.group().type() == CGroupData::Blank)
                continue;
            for (int analyte : test->analytes()->ids())
                plate->setRawSignalValues(well, rawSignalsOf(data, well, analyte), analyte);
        }
    }
}

// Exclusions with reasons, opt-in: Plate 1 A5 for TNF-a ("pipetting"; Noise 4.0), Plate 1 C1 for
// both analytes ("bubble"; Noise 4.9 for IL-6), Plate 2 J17 for TNF-a ("clot"), and Plate 1 H12, a
// well in no group, for IL-6 ("stray"), which no exclusion list shows.
struct Exclusion
{
    int plateId;
    QString well;
    int analyteId;
    QString reason;
};

inline QList<Exclusion> exclusions()
{
    return { { plate96, QStringLiteral("A5"), tnf, QStringLiteral("pipetting") },
        { plate96, QStringLiteral("C1"), il6, QStringLiteral("bubble") },
        { plate96, QStringLiteral("C1"), tnf, QStringLiteral("bubble") },
        { plate384, QStringLiteral("J17"), tnf, QStringLiteral("clot") },
        { plate96, QStringLiteral("H12"), il6, QStringLiteral("stray") } };
}

inline void addExclusions(const QSharedPointer<CTest>& test)
{
    for (const Exclusion& e : exclusions()) {
        CPlateData* plate = test->plates()->editableById(e.plateId);
        plate->setOutlier(CWellLocation(e.well), true, e.analyteId);
        plate->setOutlierReason(CWellLocation(e.well), e.reason, e.analyteId);
    }
}

// build() with raw signal values and the exclusions above.
inline QSharedPointer<CTest> buildWithRawData(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = build(std::move(policy));
    addRawSignals(test);
    addExclusions(test);
    return test;
}

} // namespace TestDocumentFixture
