/*
 * Fills one CTest through the program's own setters and checks a second CTest against it.
 * sampleTest starts from newTest and adds analytes and plates before experiments, because curves
 * refer to the analyte ids and group names made earlier. compareTests walks both tests in step and
 * hands wells and audit entries to its helpers. The Qt Test macros mark the running test as failed
 * and return just from the function they stand in, so compareTests carries on after a helper has
 * failed. MemoryPolicy replaces file and dialog access with members that a test can set and
 * inspect.
 */
#pragma once

// A test built in code with every kind of content the file keeps, field-by-field comparison of two
// tests, and a security policy that keeps its files in memory.

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "QAuditTrail.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QTimeZone>

#include <cmath>

namespace TestFileFixture {

// Files in memory; the save dialog answers with the URL the test chose and records what it was asked.
class MemoryPolicy : public CNoSecurityPolicy
{
public:
    QHash<QUrl, QByteArray> files;
    // An empty URL, the default, is also what Qt's save dialog returns when it is cancelled.
    QUrl dialogAnswer;
    int dialogCalls = 0;
    QString dialogCaption;
    QUrl dialogStart;
    QString dialogFilter;
    bool refuseWrites = false;

    QString userName() override { return QStringLiteral("analyst"); }
    QString computerName() override { return QStringLiteral("bench-7"); }
    QUrl getSaveFileUrl(
        QWidget*, const QString& caption, const QUrl& directory, const QString& filter) override
    {
        ++dialogCalls;
        dialogCaption = caption;
        dialogStart = directory;
        dialogFilter = filter;
        return dialogAnswer;
    }
    bool writeFile(const QUrl& url, const QByteArray& data) override
    {
        // A refused write returns before the insert, so whatever was stored under the URL stays as
        // it was; an accepted one replaces it.
        if (refuseWrites)
            return false;
        files.insert(url, data);
        return true;
    }
    // A URL that was never written yields an empty array, the same answer as for an empty file.
    QByteArray readFile(const QUrl& url) override { return files.value(url); }
};

// The offset is in seconds east of UTC, so -5 * 3600 is five hours behind it. With 250
// milliseconds in the time, a value cut to whole seconds no longer equals the original.
inline QDateTime at(int day, int hour, int offsetSeconds)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 15, 30, 250), QTimeZone(offsetSeconds));
}

// Lists a rectangle of wells row by row, zero-based: block(4, 4, 6, 2) gives rows 4 to 7 and
// columns 6 and 7, eight wells that start with (4, 6), (4, 7), (5, 6).
inline QList<CWellLocation> block(int firstRow, int rows, int firstColumn, int columns)
{
    QList<CWellLocation> wells;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        for (int c = firstColumn; c < firstColumn + columns; ++c)
            wells.append(CWellLocation(r, c));
    }
    return wells;
}

// The policy is the caller's, while both configuration objects are new for each call, so two tests
// made here share no configuration.
inline QSharedPointer<CTest> newTest(QSharedPointer<SecurityPolicy> policy, bool isTemplate = false)
{
    return QSharedPointer<CTest>::create(policy, QSharedPointer<CInstrumentConfigurationFile>::create(),
        QSharedPointer<CUserConfigurationFile>::create(), isTemplate);
}

// Two analytes; a 96-well and a 384-well plate named against their default names; standards,
// controls and unknowns with replicates; exclusions, raw signals, run status and sample ids;
// values left empty (NaN); two experiments, one with a curve on a standard imported from another
// test; metadata of each kind; audit entries with values of several types; and the run's header
// values.
inline QSharedPointer<CTest> sampleTest(QSharedPointer<SecurityPolicy> policy)
{
    auto test = newTest(policy);
    CAnalytes* analytes = test->analytes();
    const int il6 = analytes->add(QStringLiteral("IL-6"));
    const int tnf = analytes->add(QStringLiteral("TNF-a"));
    analytes->setUnits(il6, QStringLiteral("ng/mL"));
    analytes->setBeadId(il6, 12);
    analytes->setBeadId(tnf, 27);
    analytes->setPrecision(il6, 3);
    analytes->setPrecision(tnf, 1);
    // TNF-a gets no original name here, the case in which compareTests expects the name itself
    // back.
    analytes->setOriginalName(il6, QStringLiteral("IL6 (bead 12)"));

    CPlates* plates = test->plates();
    const int small = plates->addDefault();
    const int large = plates->addDefault();
    // Each stored name is the other plate's default name.
    plates->rename(small, QStringLiteral("swap"));
    // The detour through "swap" keeps the two plates from having one name at any moment: small and
    // large go from "swap" and "Plate 2" to "swap" and "Plate 1", then to "Plate 2" and "Plate 1".
    // Code that restores these names one by one onto default plates meets the same clash.
    plates->rename(large, QStringLiteral("Plate 1"));
    plates->rename(small, QStringLiteral("Plate 2"));
    // The other plate keeps its default size, the 384-well layout that rows up to 15 and columns
    // up to 23 below depend on.
    plates->setPlateSize(small, CPlateData::Plate96);
    plates->setDescription(small, QStringLiteral("first run"));
    plates->setCreatedBy(large, QStringLiteral("someone else"));
    plates->setCreatedOn(small, at(2, 9, 3600));
    plates->setCreatedOn(large, at(3, 17, -5 * 3600));
    plates->setQuad1Name(large, QStringLiteral("North"));
    plates->setQuad4Name(large, QStringLiteral("South-East"));

    // Three groups go on the small plate and two on the large one, and chunkOrder in the writer's
    // tests counts on exactly these. Curves further down refer to the groups by name, so a renamed
    // group has to be renamed there too.
    plates->groupWells(small, block(0, 8, 0, 3), CGroupData::Standard,
        CReplicateData(3, 0, 1000.0, 1, 3.0, true), QStringLiteral("Std A"));
    plates->groupWells(small, block(0, 2, 3, 2), CGroupData::Control,
        CReplicateData(2, 1, 50.0, 1, 1.0, false), QStringLiteral("Ctl"));
    plates->groupWells(small, block(4, 4, 6, 2), CGroupData::Unknown,
        CReplicateData(2, 1, 0.0, 1, 2.0, false), QStringLiteral("Sera"));
    plates->groupWells(large, block(0, 16, 0, 2), CGroupData::Standard,
        CReplicateData(2, 1, 500.0, 1, 2.0, false), QStringLiteral("Std B"));
    plates->groupWells(large, block(10, 2, 20, 4), CGroupData::Unknown,
        CReplicateData(1, 0, 0.0, 1, 1.0, false), QStringLiteral("Late"));

    // Runs after the grouping because the responses are derived from the expected concentrations
    // of the grouped wells. Wells whose group type is Blank are passed over and get no response
    // here.
    for (int plate : { small, large }) {
        const CPlateData* data = plates->byId(plate);
        for (const CWellLocation& well : data->wellLocations()) {
            if (data->well(well).group().type() == CGroupData::Blank)
                continue;
            const double x = data->well(well).expectedConcentration(il6);
            // The IL-6 response rises with x and the TNF-a response falls; 1.0 + x keeps the
            // division defined at x = 0. The row and column terms make wells of equal
            // concentration differ, so swapped wells can be noticed. For x = 0, row 2, column 1
            // the results are 40 + 0 + 2 + 0.5 = 42.5 and 9000 + 1 = 9001.
            plates->setResponse(plate, well, 40.0 + 25.0 * x + well.row() + 0.5 * well.column(), il6);
            plates->setResponse(plate, well, 9000.0 / (1.0 + x) + well.column(), tnf);
        }
    }
    // One exclusion lies inside Std A, the other on the last well of the 384-well plate, which
    // belongs to none of the groups made above.
    plates->setOutlier(small, CWellLocation(2, 1), true, il6);
    plates->setOutlierReason(small, CWellLocation(2, 1), QStringLiteral("Pipetting"), il6);
    plates->setOutlier(large, CWellLocation(15, 23), true, tnf);
    plates->setOutlierReason(large, CWellLocation(15, 23), QStringLiteral("Bubble in well"), tnf);
    // "DE" is added after "Noise" but sorts before it, which lets chunkOrder tell ascending order
    // from insertion order. The two names for IL-6 here and the single one for TNF-a on the large
    // plate also decide how many raw signal chunks that test expects.
    plates->setRawSignalValue(small, CWellLocation(0, 0), QStringLiteral("Noise"), 3.25, il6);
    plates->setRawSignalValue(small, CWellLocation(1, 0), QStringLiteral("DE"), 12.0, il6);
    // Values the instrument left empty: no measurement, not a measured 0.
    plates->setRawSignalValue(small, CWellLocation(2, 0), QStringLiteral("Noise"), qQNaN(), il6);
    // Has to follow the loop above, which has already given this well of Sera a number that the
    // NaN replaces.
    plates->setResponse(small, CWellLocation(5, 7), qQNaN(), tnf);
    plates->setRawSignalValue(large, CWellLocation(3, 7), QStringLiteral("Noise"), 0.5, tnf);
    plates->setRunStatus(small, CWellLocation(0, 0), 1);
    plates->setRunStatus(small, CWellLocation(1, 0), 2);
    // Row 12 is just below the group Late, so this status sits on a well outside the groups.
    plates->setRunStatus(large, CWellLocation(12, 22), 1);
    plates->setSampleId(small, CWellLocation(4, 6), QStringLiteral("S-001"));
    plates->setSampleId(large, CWellLocation(10, 20), QStringLiteral("patient 7"));
    plates->setDilutionFactor(small, CWellLocation(6, 6), 4.0, tnf);

    // A standard from another test, imported the way the program imports one.
    auto other = newTest(policy);
    // The bead id links the two tests: IL-6 has 12 in both, and the map given to
    // importExternalStandard pairs 12 with the analyte's id in the other test. That test is
    // released when this function returns, so the sample has to hold the imported standard without
    // it.
    const int otherAnalyte = other->analytes()->add(QStringLiteral("IL-6"));
    other->analytes()->setBeadId(otherAnalyte, 12);
    const int otherPlate = other->plates()->addDefault();
    other->plates()->groupWells(otherPlate, block(0, 6, 0, 2), CGroupData::Standard,
        CReplicateData(2, 1, 200.0, 1, 2.0, false), QStringLiteral("Std X"));
    for (const CWellLocation& well : block(0, 6, 0, 2))
        other->plates()->setResponse(otherPlate, well, 100.0 + 10.0 * well.row(), otherAnalyte);
    const QString external
        = plates->importExternalStandard(QStringLiteral("Std X"), other->plates(), { { 12, otherAnalyte } });
    // Q_ASSERT does nothing in a build with QT_NO_DEBUG. The curve below uses the returned name,
    // not this literal.
    Q_ASSERT(external == QStringLiteral("Ext: Std X"));

    CExperiments* experiments = test->experiments();
    const int first = experiments->addDefault();
    const int second = experiments->addDefault();
    experiments->rename(first, QStringLiteral("swap"));
    experiments->rename(second, QStringLiteral("Experiment 1"));
    experiments->rename(first, QStringLiteral("Experiment 2"));
    experiments->setDescription(second, QStringLiteral("potency"));
    experiments->setCreatedOn(first, at(4, 8, 0));
    experiments->setExperimentType(second, CExperimentData::RelativePotency);
    // Curves are addressed by position, so a curve has to exist before sample groups are added to
    // it: Std A is 0 here and Std B, appended after it, is 1.
    experiments->insertCurve(first, 0, QStringLiteral("Std A"),
        { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::Linear } }, QColor(10, 20, 30), true);
    experiments->addSampleGroup(first, 0, QStringLiteral("Ctl"), QColor(1, 2, 3));
    experiments->addSampleGroup(first, 0, QStringLiteral("Sera"), QColor(200, 100, 0));
    // Leaves TNF-a without a fit and the colour invalid. compareTests reads the absent fit as 0
    // and compares the colour as it is.
    experiments->appendCurve(
        first, QStringLiteral("Std B"), { { il6, CCurveFit::Robust4PL } }, QColor(), false);
    experiments->addSampleGroup(first, 1, QStringLiteral("Late"), QColor(9, 9, 9));
    // The imported standard's curve comes first, before a curve on a plate group.
    experiments->insertCurve(
        second, 0, external, { { il6, CCurveFit::CubicSpline } }, QColor(50, 60, 70), false);
    experiments->addSampleGroup(second, 0, QStringLiteral("Sera"), QColor(5, 6, 7));
    experiments->appendCurve(second, QStringLiteral("Std A"), {}, QColor(80, 90, 100), true);

    // Newlines occur in two roles: as a list entry by itself in Lots and inside a single entry in
    // Notes. The value lists are compared whole, so neither may be split, merged or dropped.
    test->setMetadata({ MetadataField(QStringLiteral("Operator"), QStringLiteral("J. Doe")),
        MetadataField(QStringLiteral("Lots"),
            { QStringLiteral("Kit"), QStringLiteral("Lot"), QStringLiteral("\n"), QStringLiteral("A"),
                QStringLiteral("123") },
            1),
        MetadataField(QStringLiteral("Notes"), { QStringLiteral("line one\nline two") }, 2) });

    // The three entries range from one with text in its before and after values, through a signed
    // one that has a double and an int there and no computer or entity set, to one with nothing
    // set at all.
    AuditTrailEntry renamed;
    renamed.setComputer(QStringLiteral("bench-7"));
    renamed.setUser(QStringLiteral("analyst"));
    renamed.setTime(at(5, 10, 7200));
    renamed.setEntity(QStringLiteral("Plate 2"));
    renamed.setDescription(QStringLiteral("Renamed plate"));
    renamed.setBefore(QStringLiteral("Plate 1"));
    renamed.setAfter(QStringLiteral("Plate 2"));
    test->addAuditTrailEntry(renamed);
    AuditTrailEntry signature;
    signature.setSigned(true);
    signature.setUser(QStringLiteral("reviewer"));
    signature.setTime(at(6, 11, 0));
    signature.setDescription(QStringLiteral("Approved"));
    signature.setBefore(2.5);
    signature.setAfter(42);
    test->addAuditTrailEntry(signature);
    test->addAuditTrailEntry(AuditTrailEntry());

    test->setSourceFileName(QStringLiteral("run7.xlsx"));
    test->setExecutedOn(at(1, 7, 3600));
    test->setExecutedBy(QStringLiteral("operator 3"));
    test->setInstrumentSerialNumber(QStringLiteral("SN-0042"));
    test->setInstrumentVersion(QStringLiteral("4.1.0"));
    test->setAnalysisVersion(QStringLiteral("1.2.2"));
    test->setDescription(QStringLiteral("Cytokine panel, second day"));
    return test;
}

// Equal, or both NaN: a value the instrument did not give is NaN on both sides.
inline bool sameValue(double a, double b)
{
    // NaN is unequal to itself, so == alone would reject an empty value that was kept correctly.
    // There is no tolerance: numbers have to come back exactly.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Wells are looked up by location in both plates, which is why the location lists are compared
// first. Sample id, group and replicate are checked in either mode; run status and the values per
// analyte are checked when withWellResults is set.
inline void compareWells(
    const CPlateData& actual, const CPlateData& expected, const QList<int>& analyteIds, bool withWellResults)
{
    QCOMPARE(actual.wellLocations(), expected.wellLocations());
    for (const CWellLocation& location : expected.wellLocations()) {
        const CWellData a = actual.well(location);
        const CWellData e = expected.well(location);
        // Names the plate and the well in the failure message, since the source line is the same
        // for all of them.
        const QByteArray where
            = (expected.name() + QLatin1Char(' ') + location.toString(CWellLocation::WholePlate)).toUtf8();
        QVERIFY2(a.sampleId() == e.sampleId(), where);
        QVERIFY2(a.group().name() == e.group().name(), where);
        QVERIFY2(a.group().type() == e.group().type(), where);
        QVERIFY2(a.replicateGroup() == e.replicateGroup(), where);
        if (!withWellResults)
            continue;
        QVERIFY2(a.runStatus() == e.runStatus(), where);
        for (int id : analyteIds) {
            QVERIFY2(sameValue(a.response(id), e.response(id)), where);
            QVERIFY2(a.expectedConcentration(id) == e.expectedConcentration(id), where);
            QVERIFY2(a.dilutionFactor(id) == e.dilutionFactor(id), where);
            QVERIFY2(a.isOutlier(id) == e.isOutlier(id), where);
            QVERIFY2(a.outlierReason(id) == e.outlierReason(id), where);
            // A signal the well was not measured for stays missing; one given as NaN stays NaN.
            const QMap<QString, double> raw = a.rawSignalValues(id);
            const QMap<QString, double> stored = e.rawSignalValues(id);
            // The keys go first: QMap::value returns 0.0 for a missing key, so a lost signal with
            // a stored value of 0 would otherwise pass as equal.
            QVERIFY2(raw.keys() == stored.keys(), where);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                QVERIFY2(sameValue(raw.value(it.key()), it.value()), where);
        }
    }
}

inline void compareAuditEntries(const QList<AuditTrailEntry>& actual, const QList<AuditTrailEntry>& expected)
{
    // Returns at once when the sizes differ, which keeps at(i) below within both lists.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual.at(i).isSigned(), expected.at(i).isSigned());
        QCOMPARE(actual.at(i).computer(), expected.at(i).computer());
        QCOMPARE(actual.at(i).user(), expected.at(i).user());
        QCOMPARE(actual.at(i).time(), expected.at(i).time());
        QCOMPARE(actual.at(i).entity(), expected.at(i).entity());
        QCOMPARE(actual.at(i).description(), expected.at(i).description());
        QCOMPARE(actual.at(i).before(), expected.at(i).before());
        QCOMPARE(actual.at(i).after(), expected.at(i).after());
    }
}

// Everything the file keeps, field by field. The original name of an analyte that had none comes
// back as its name.
inline void compareTests(const CTest& actual, const CTest& expected, bool withWellResults = true)
{
    QCOMPARE(actual.isSecure(), expected.isSecure());
    QCOMPARE(actual.isTemplate(), expected.isTemplate());
    QCOMPARE(actual.dataType(), expected.dataType());
    QCOMPARE(actual.sourceFileName(), expected.sourceFileName());
    QCOMPARE(actual.executedOn(), expected.executedOn());
    QCOMPARE(actual.executedBy(), expected.executedBy());
    QCOMPARE(actual.instrumentSerialNumber(), expected.instrumentSerialNumber());
    QCOMPARE(actual.instrumentVersion(), expected.instrumentVersion());
    QCOMPARE(actual.analysisVersion(), expected.analysisVersion());
    QCOMPARE(actual.description(), expected.description());
    QCOMPARE(actual.metadata().size(), expected.metadata().size());
    for (int i = 0; i < expected.metadata().size(); ++i) {
        QCOMPARE(actual.metadata().at(i).name(), expected.metadata().at(i).name());
        QCOMPARE(actual.metadata().at(i).kind(), expected.metadata().at(i).kind());
        QCOMPARE(actual.metadata().at(i).values(), expected.metadata().at(i).values());
    }
    compareAuditEntries(actual.auditTrail()->entries(), expected.auditTrail()->entries());

    const CAnalytes* aa = actual.analytes();
    const CAnalytes* ea = expected.analytes();
    QCOMPARE(aa->count(), ea->count());
    for (int i = 0; i < ea->count(); ++i) {
        // Analytes are matched by position here, with each test's own id for that position.
        const CAnalyteData* a = aa->byId(aa->idAt(i));
        const CAnalyteData* e = ea->byId(ea->idAt(i));
        QCOMPARE(a->name(), e->name());
        QCOMPARE(a->units(), e->units());
        QCOMPARE(a->beadId(), e->beadId());
        QCOMPARE(a->precision(), e->precision());
        QCOMPARE(a->originalName(), e->originalName().isEmpty() ? e->name() : e->originalName());
    }

    const CPlates* ap = actual.plates();
    const CPlates* ep = expected.plates();
    QCOMPARE(ap->count(), ep->count());
    // The groups as the views list them, in order, with their types.
    QCOMPARE(ap->groupNames(), ep->groupNames());
    for (const QString& name : ep->groupNames())
        QCOMPARE(ap->groupType(name), ep->groupType(name));
    for (int i = 0; i < ep->count(); ++i) {
        const CPlateData* a = ap->at(i);
        const CPlateData* e = ep->at(i);
        QCOMPARE(a->name(), e->name());
        QCOMPARE(a->description(), e->description());
        QCOMPARE(a->createdBy(), e->createdBy());
        QCOMPARE(a->createdOn(), e->createdOn());
        QCOMPARE(a->plateSize(), e->plateSize());
        QCOMPARE(a->quad1Name(), e->quad1Name());
        QCOMPARE(a->quad2Name(), e->quad2Name());
        QCOMPARE(a->quad3Name(), e->quad3Name());
        QCOMPARE(a->quad4Name(), e->quad4Name());
        QCOMPARE(a->groups().size(), e->groups().size());
        // The ids come from the expected test and are used on both sides, here and for imported
        // standards and fits below. Both tests must therefore have given the same ids to the same
        // analytes.
        compareWells(*a, *e, ea->ids(), withWellResults);
    }
    // Held in locals because the iterator and the reference to the expected plate point into the
    // map.
    const QMap<QString, CPlateData> actualExternal = ap->externalStandards();
    const QMap<QString, CPlateData> expectedExternal = ep->externalStandards();
    QCOMPARE(actualExternal.keys(), expectedExternal.keys());
    for (auto it = expectedExternal.cbegin(); it != expectedExternal.cend(); ++it) {
        const CPlateData& a = actualExternal.value(it.key());
        const CPlateData& e = it.value();
        // Each plate is asked with its own group object, found by name. This part does not look at
        // withWellResults: the responses of an imported standard are expected to match in a file
        // without well results too.
        QCOMPARE(a.wellsInGroup(a.group(it.key())), e.wellsInGroup(e.group(it.key())));
        for (const CWellLocation& location : e.wellsInGroup(e.group(it.key()))) {
            QCOMPARE(a.well(location).replicateGroup(), e.well(location).replicateGroup());
            for (int id : ea->ids()) {
                QVERIFY(sameValue(a.well(location).response(id), e.well(location).response(id)));
                QCOMPARE(
                    a.well(location).expectedConcentration(id), e.well(location).expectedConcentration(id));
                QCOMPARE(a.well(location).dilutionFactor(id), e.well(location).dilutionFactor(id));
                QCOMPARE(a.well(location).isOutlier(id), e.well(location).isOutlier(id));
            }
        }
    }

    const CExperiments* ax = actual.experiments();
    const CExperiments* ex = expected.experiments();
    QCOMPARE(ax->count(), ex->count());
    for (int i = 0; i < ex->count(); ++i) {
        const CExperimentData* a = ax->at(i);
        const CExperimentData* e = ex->at(i);
        QCOMPARE(a->name(), e->name());
        QCOMPARE(a->description(), e->description());
        QCOMPARE(a->createdBy(), e->createdBy());
        QCOMPARE(a->createdOn(), e->createdOn());
        QCOMPARE(a->type(), e->type());
        QCOMPARE(a->curveCount(), e->curveCount());
        for (int c = 0; c < e->curveCount(); ++c) {
            const ExperimentCurve ac = a->curves().at(c);
            const ExperimentCurve ec = e->curves().at(c);
            QCOMPARE(ac.standardName(), ec.standardName());
            // An analyte without a fit reads as 0 on either side, so an absent entry and a stored
            // 0 count as equal.
            for (int id : ea->ids())
                QCOMPARE(ac.fitMap().value(id, 0), ec.fitMap().value(id, 0));
            QCOMPARE(ac.color(), ec.color());
            QCOMPARE(ac.sampleGroups(), ec.sampleGroups());
            QCOMPARE(ac.sampleGroupColors(), ec.sampleGroupColors());
        }
    }
}

} // namespace TestFileFixture
