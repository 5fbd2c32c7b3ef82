/*
 * Checks XPonentCsvReader by reading exports made in memory and comparing the CTest they fill with
 * the values the exports were made from. A typical slot takes the Export of twoPlateExport(),
 * changes a field of it or edits its bytes, loads the result into a new test and looks into the
 * analytes, plates, experiments and metadata. The slots ending in _data supply the rows, and the
 * slot of the same name runs once for each. Byte edits depend on the exact quoted text the builder
 * writes, and expected counts depend on its order of wells: five of plate 1, from 1(1,A1) to
 * 5(1,E1), then 6(2,A1), 7(2,B2) and 8(2,H12).
 */
#include "XPonentExportBuilder.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "XPonentCsvReader.h"

#include <QFile>
#include <QTest>

using namespace xponenttest;

namespace {

// Gives an empty test with no policy and null for both pointers. Slots that load twice call this
// twice, so that nothing a first load put into a test can make the second comparison pass.
QSharedPointer<CTest> newTest()
{
    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
    test->setDataType(QStringLiteral("Luminex"));
    return test;
}

// The plate number and well name of an export location such as "3(2,B1)".
QPair<QString, QString> plateAndWell(const QString& location)
{
    // Takes the text after the first parenthesis, drops the closing one and splits at the comma:
    // "3(2,B1)" becomes "2,B1)", then "2,B1", then "2" and "B1". The text must hold both
    // parentheses and the comma, or the index of the second part is out of range. The builder's
    // own locations fit; texts the reader has to refuse belong in location_data().
    const QStringList parts = location.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(','));
    return { parts.at(0), parts.at(1) };
}

// Plates are made in the order in which their numbers first appear in the median table.
int plateIdOf(const CTest& test, const Export& e, const QString& plateNumber)
{
    // Collects the distinct plate numbers in the order of the wells. Wells numbered 2, 2, 1 give
    // the order "2", "1", so plate number "1" is looked up at index 1 of the test's plates, not at
    // index 0.
    QStringList order;
    for (const Well& w : e.wells) {
        const QString number = plateAndWell(w.location).first;
        if (!order.contains(number))
            order.append(number);
    }
    const int index = int(order.indexOf(plateNumber));
    // The result is -1 both for a number no well carries and for a plate the test did not make.
    // The slots that check for an id above 0 before they ask for the plate thus fail with the
    // well's location as the message.
    return index < 0 || index >= test.plates()->count() ? -1 : test.plates()->idAt(index);
}

// Gives the first field whose name is exactly the one asked for, or null. An empty name can be
// asked for too, which headerTablesEndAtBlankLine() does to find rows that belong to no named
// field. The pointer leads into the list passed in, so it is of use only while the elements of
// that list live.
const MetadataField* field(const QList<MetadataField>& fields, const QString& name)
{
    for (const MetadataField& f : fields) {
        if (f.name() == name)
            return &f;
    }
    return nullptr;
}

// Fails the running test where the two tests read from files differ: header block, analytes,
// plates with every well, and experiments with their curves.
void compareTests(const CTest& test, const CTest& expected)
{
    // Sizes come before elements, here and for plates, experiments and curves, because the loops
    // run to the expected size and index both sides. QCOMPARE returns from this function at the
    // first difference, so the loop after an unequal size is not reached. It returns from this
    // function alone: the calling slot goes on with its next line, though the test already counts
    // as failed.
    QCOMPARE(test.metadata().size(), expected.metadata().size());
    for (int i = 0; i < expected.metadata().size(); ++i) {
        QCOMPARE(test.metadata().at(i).name(), expected.metadata().at(i).name());
        QCOMPARE(test.metadata().at(i).values(), expected.metadata().at(i).values());
        QCOMPARE(test.metadata().at(i).kind(), expected.metadata().at(i).kind());
    }
    QCOMPARE(test.executedOn(), expected.executedOn());
    // Equal lists of names also mean equal counts, which keeps idAt(n) in range for both tests.
    // The ids are looked up in each test by position, so two tests may number their analytes
    // differently and still compare equal.
    QCOMPARE(test.analytes()->names(), expected.analytes()->names());
    for (int n = 0; n < expected.analytes()->count(); ++n) {
        const CAnalyteData* analyte = test.analytes()->byId(test.analytes()->idAt(n));
        const CAnalyteData* reference = expected.analytes()->byId(expected.analytes()->idAt(n));
        QCOMPARE(analyte->units(), reference->units());
        QCOMPARE(analyte->beadId(), reference->beadId());
    }
    QCOMPARE(test.plates()->count(), expected.plates()->count());
    for (int p = 0; p < expected.plates()->count(); ++p) {
        const CPlateData* plate = test.plates()->at(p);
        const CPlateData* reference = expected.plates()->at(p);
        QCOMPARE(plate->plateSize(), reference->plateSize());
        // With the lists of locations equal, the loop over the reference's wells also covers all
        // the wells this plate lists; a well too many would already have failed here.
        QCOMPARE(plate->wellLocations(), reference->wellLocations());
        for (const CWellLocation& location : reference->wellLocations())
            QCOMPARE(plate->well(location), reference->well(location));
    }
    QCOMPARE(test.experiments()->count(), expected.experiments()->count());
    for (int x = 0; x < expected.experiments()->count(); ++x) {
        const CExperimentData* experiment = test.experiments()->at(x);
        const CExperimentData* reference = expected.experiments()->at(x);
        QCOMPARE(experiment->curveCount(), reference->curveCount());
        for (int c = 0; c < reference->curveCount(); ++c) {
            QCOMPARE(experiment->curves().at(c).standardName(), reference->curves().at(c).standardName());
            QCOMPARE(experiment->sampleGroups(c), reference->sampleGroups(c));
        }
    }
}

// The two-plate export with a dilution factor of two digits, which a cut may shorten.
Export cutExport()
{
    Export e = twoPlateExport();
    // Index 4 is the fifth well, 5(1,E1). With two digits, a cut inside the cell leaves a number
    // that still reads as a factor, 2 instead of 25, so a reader that kept the cut row would give
    // a wrong value and not merely lack one.
    e.wells[4].dilution = QStringLiteral("25");
    return e;
}

} // namespace

// Qt Test finds the slots by name: it calls x_data() first, then x() once for each row, and calls
// a slot with no _data partner once. The class has no fields and no init or cleanup slot, so the
// slots depend on one another in nothing and can be run singly or in another order.
class tst_XPonentCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void location_data();
    void location();
    void groupType_data();
    void groupType();
    void twoPlates_data();
    void twoPlates();
    void plateNumbersNotInOrder_data();
    void plateNumbersNotInOrder();
    void headerTablesEndAtBlankLine();
    void noResultsRow();
    void protocolAnalysisKeys_data();
    void protocolAnalysisKeys();
    void plateGrowsFor384Wells_data();
    void plateGrowsFor384Wells();
    void refused_data();
    void refused();
    void tooManyPlates();
    void countRowOfUnknownPlatePassedOver();
    void countRowShortOrOffPlate_data();
    void countRowShortOrOffPlate();
    void acquisitionDate_data();
    void acquisitionDate();
    void missingMedianIsNoValue();
    void manyEqualAnalyteNames();
    void rowsLackingValuesBoundedByTheFile_data();
    void rowsLackingValuesBoundedByTheFile();
    void oversizedDataRefused();
    void oneSampleOnEveryWell_data();
    void oneSampleOnEveryWell();
    void experimentsBoundLikeOwnFiles_data();
    void experimentsBoundLikeOwnFiles();
    void byteOrderMarksAndCarriageReturns_data();
    void byteOrderMarksAndCarriageReturns();
    void unreadTablesLeaveTheTestAlone_data();
    void unreadTablesLeaveTheTestAlone();
    void cutExportOpensWithWhatItHolds_data();
    void cutExportOpensWithWhatItHolds();
};

// Plate and well are judged apart. A plate of -1 means the number could not be read, and an empty
// well means an invalid location. So "1(x,A1)" still gives the well A1, and "1(1,Z99)" still gives
// plate 1. A bare well name stands for plate 1. The grid is that of 384 wells, rows A to P and
// columns 1 to 24, since 16 times 24 is 384.
void tst_XPonentCsvReader::location_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("plate");
    QTest::addColumn<QString>("well");

    QTest::newRow("full") << "1(1,A1)" << 1 << "A1";
    QTest::newRow("bare name") << "A1" << 1 << "A1";
    QTest::newRow("second plate") << "2(2,B3)" << 2 << "B3";
    QTest::newRow("last of 384") << "384(1,P24)" << 1 << "P24";
    QTest::newRow("three parts") << "1(1,A1,A2)" << -1 << "";
    QTest::newRow("no parentheses") << "Sample" << -1 << "";
    QTest::newRow("plate not a number") << "1(x,A1)" << -1 << "A1";
    QTest::newRow("row beyond P") << "1(1,Z99)" << 1 << "";
    QTest::newRow("column beyond 24") << "1(1,A25)" << 1 << "";
    QTest::newRow("column zero") << "1(1,A0)" << 1 << "";
    QTest::newRow("lower case") << "1(1,a1)" << 1 << "";
    QTest::newRow("three digits") << "1(1,A100)" << 1 << "";
    QTest::newRow("bare name off the grid") << "P99" << 1 << "";
    QTest::newRow("bare name, leading zero") << "A01" << 1 << "A1";
    QTest::newRow("leading zero") << "1(1,B07)" << 1 << "B7";
    QTest::newRow("spaces around the parts") << "1( 3 , C4 )" << 3 << "C4";
    // An empty pair of parentheses in front must not hide the location behind it. In the next row
    // the second opening parenthesis becomes part of the plate's text, which is then no number,
    // while the well after the comma still reads.
    QTest::newRow("empty parentheses first") << "()(2,B2)" << 2 << "B2";
    QTest::newRow("parenthesis in the plate") << "1((1,A1)" << -1 << "A1";
    QTest::newRow("not closed") << "1(1,A1" << -1 << "";
    // U+0661 is the Arabic-Indic digit one, which Unicode counts as a decimal digit, and so does
    // QChar::isDigit(). The cell must not read as A1 for all that.
    QTest::newRow("digit of another script") << QStringLiteral("1(1,A\u0661)") << 1 << "";
}

void tst_XPonentCsvReader::location()
{
    QFETCH(QString, text);
    QFETCH(int, plate);
    QFETCH(QString, well);
    // No row expects 0, so a parser that returned without setting the plate number would fail here
    // instead of passing with a leftover value.
    int plateNumber = 0;
    CWellLocation location;
    XPonentCsvReader::parseLocation(text, &plateNumber, &location);
    QCOMPARE(plateNumber, plate);
    // An invalid location is compared as an empty text, which lets one column of strings hold both
    // the wells expected and the refusals. QString treats null and empty as equal, so it makes no
    // difference which of them a row gives.
    QCOMPARE(location.isValid() ? location.toString() : QString(), well);
}

// The types are 0 for standards, among them backgrounds, 1 for controls and 2 for unknowns.
// Unknown is what remains: a name that misses the known beginnings by case, as "standard1" does,
// or by length, as "S" does, falls there and is not refused.
void tst_XPonentCsvReader::groupType_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("type");
    QTest::newRow("Background0") << "Background0" << 0;
    QTest::newRow("Standard1") << "Standard1" << 0;
    QTest::newRow("QC1") << "QC1" << 1;
    QTest::newRow("Control 2") << "Control 2" << 1;
    QTest::newRow("Quality Control") << "Quality Control high" << 1;
    QTest::newRow("Sample 7") << "Sample 7" << 2;
    QTest::newRow("lower case standard") << "standard1" << 2;
    QTest::newRow("S only") << "S" << 2;
}

void tst_XPonentCsvReader::groupType()
{
    QFETCH(QString, sample);
    QFETCH(int, type);
    QCOMPARE(XPonentCsvReader::groupTypeOfSample(sample), type);
}

// The three forms of the same export differ in quoting, line ends and the closing CRC lines.
// twoPlates() expects identical contents from all three, so none of these may reach a value.
void tst_XPonentCsvReader::twoPlates_data()
{
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("crc");
    QTest::newRow("quoted, CR CR LF, CRC") << true << QByteArray("\r\r\n") << true;
    QTest::newRow("quoted, CR LF") << true << QByteArray("\r\n") << false;
    QTest::newRow("plain, LF, CRC") << false << QByteArray("\n") << true;
}

void tst_XPonentCsvReader::twoPlates()
{
    QFETCH(bool, quoted);
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, crc);
    Export e = twoPlateExport();
    e.quoted = quoted;
    e.lineEnd = lineEnd;
    e.crc = crc;

    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));

    CAnalytes* analytes = test->analytes();
    QCOMPARE(analytes->names(), e.analytes);
    const QList<int> analyteIds = analytes->ids();
    for (int n = 0; n < analyteIds.size(); ++n) {
        const CAnalyteData* analyte = analytes->byId(analyteIds.at(n));
        QCOMPARE(analyte->originalName(), e.analytes.at(n));
        QCOMPARE(analyte->beadId(), e.beadIds.at(n));
        QCOMPARE(analyte->units(), e.units.at(n));
    }

    CPlates* plates = test->plates();
    QCOMPARE(plates->count(), 2);
    QCOMPARE(test->experiments()->count(), 2);
    for (const Well& w : std::as_const(e.wells)) {
        const auto [plateNumber, wellName] = plateAndWell(w.location);
        const int plateId = plateIdOf(*test, e, plateNumber);
        // A plate that was not made gives -1 here. The check stops the slot with the location
        // named before byId() is asked for a plate that does not exist.
        QVERIFY2(plateId > 0, qPrintable(w.location));
        const CWellData well = plates->byId(plateId)->well(CWellLocation(wellName));
        QCOMPARE(well.sampleId(), w.sample);
        QCOMPARE(well.runStatus(), 1);
        // An empty dilution cell stands for undiluted, a factor of 1, and not for 0.
        const double dilution = w.dilution.isEmpty() ? 1.0 : w.dilution.toDouble();
        for (int n = 0; n < analyteIds.size(); ++n) {
            QCOMPARE(well.response(analyteIds.at(n)), w.medians.at(n));
            QCOMPARE(well.rawSignalValues(analyteIds.at(n)).value(QStringLiteral("MFI")), w.medians.at(n));
            QCOMPARE(well.rawSignalValues(analyteIds.at(n)).value(QStringLiteral("Count")),
                double(w.counts.at(n)));
            QCOMPARE(well.dilutionFactor(analyteIds.at(n)), dilution);
        }
        // A sample without a row among the standards keeps 0. The loop does not stop at the first
        // match, so when a sample has several rows the last one decides, the same rule that
        // oneSampleOnEveryWell() checks in the reader. Only the second analyte is compared, so the
        // matching rows of the export must have at least two values.
        double expected = 0.0;
        for (const auto& [sample, values] : std::as_const(e.standards)) {
            if (sample == w.sample)
                expected = values.at(1);
        }
        QCOMPARE(well.expectedConcentration(analyteIds.at(1)), expected);
    }

    // Plate 1: standards (Standard1 and Background0), a control and an unknown; numbered by first appearance.
    const CPlateData* first = plates->at(0);
    // Size 0 is the 96-well plate, the same number that CPlateData::Plate96 has in
    // countRowShortOrOffPlate(); plateGrowsFor384Wells() shows 1 for the larger plate.
    QCOMPARE(first->plateSize(), 0);
    QCOMPARE(first->well(CWellLocation("A1")).group().type(), 0);
    QCOMPARE(
        first->well(CWellLocation("C1")).group().name(), first->well(CWellLocation("A1")).group().name());
    QCOMPARE(first->well(CWellLocation("D1")).group().type(), 1);
    QCOMPARE(first->well(CWellLocation("E1")).group().type(), 2);
    // A replicate set is narrower than a group. A1 and B1 carry one sample and share set 1, while
    // C1 carries another and gets set 2, although both sets belong to the standards' group. The
    // control in D1 comes before the unknown in E1, which is why E1 has number 4.
    QCOMPARE(first->well(CWellLocation("A1")).replicateGroup(), 1);
    QCOMPARE(first->well(CWellLocation("B1")).replicateGroup(), 1);
    QCOMPARE(first->well(CWellLocation("C1")).replicateGroup(), 2);
    QCOMPARE(first->well(CWellLocation("E1")).replicateGroup(), 4);
    // The name itself holds quote marks, which CSV writes doubled inside a quoted cell. They must
    // come back single, in the row that otherwise writes plain cells too.
    QCOMPARE(first->well(CWellLocation("E1")).sampleId(), QStringLiteral("Sample \"7\""));
    // F1 is a well of the plate that the export does not list. Its status stays 0, against 1 for
    // the wells read, and cutExportOpensWithWhatItHolds() uses this difference to count the wells
    // that were measured.
    QCOMPARE(first->well(CWellLocation("F1")).runStatus(), 0);

    // There is one experiment per plate, at the same position as its plate, with one curve whose
    // groups come in the order standard, control, unknown. The wells asked for differ because
    // plate 2 has its control in B2 and its unknown in H12.
    for (int p = 0; p < 2; ++p) {
        const CExperimentData* experiment = test->experiments()->at(p);
        QCOMPARE(experiment->curveCount(), 1);
        const QString standard = plates->at(p)->well(CWellLocation("A1")).group().name();
        QCOMPARE(experiment->curves().at(0).standardName(), standard);
        const QString control = plates->at(p)->well(CWellLocation(p == 0 ? "D1" : "B2")).group().name();
        const QString unknown = plates->at(p)->well(CWellLocation(p == 0 ? "E1" : "H12")).group().name();
        QCOMPARE(experiment->sampleGroups(0), QStringList({ standard, control, unknown }));
    }

    // Header block.
    QCOMPARE(test->instrumentVersion(), QStringLiteral("4.3.229.0"));
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("FM3D12345"));
    QCOMPARE(test->executedBy(), QStringLiteral("lab user"));
    QCOMPARE(test->executedOn(), QDateTime(QDate(2019, 10, 17), QTime(12, 34)));
    const QList<MetadataField> fields = test->metadata();
    QVERIFY(field(fields, "Program"));
    QCOMPARE(field(fields, "Program")->values(), QStringList({ "xPONENT  FlexMAP 3D" }));
    QCOMPARE(field(fields, "Date")->values(), QStringList({ "10/17/2019 12:34 PM" }));
    QCOMPARE(field(fields, "Batch")->values(), QStringList({ "Plate, first run" }));
    // The kind tells how the values are to be taken. Here 2 goes with running text, whose line
    // break stays inside a single value, and 1 with a table, whose cells are listed one after
    // another with an entry "\n" between rows. protocolAnalysisKeys_data() has a single value with
    // kind 0.
    QCOMPARE(field(fields, "ProtocolDescription")->kind(), 2);
    QCOMPARE(field(fields, "ProtocolDescription")->values(), QStringList({ "two lines\nof text" }));
    QCOMPARE(field(fields, "ProtocolPlate")->kind(), 1);
    QCOMPARE(field(fields, "ProtocolPlate")->values(),
        QStringList({ "Name", "Type", "Plates", "\n", "Current 96-well plate", "96", "2" }));
    QCOMPARE(field(fields, "Samples")->values(), QStringList({ "6" }));
    QCOMPARE(field(fields, "Min Events")->values(), QStringList({ "100 Per Bead" }));
}

// A plate number is a label and not a position. With 2 before 1, a reader that used the number as
// an index would swap the values of the two plates; with 5 and 7 the index would lie beyond the
// two plates there are.
void tst_XPonentCsvReader::plateNumbersNotInOrder_data()
{
    QTest::addColumn<QString>("firstNumber");
    QTest::addColumn<QString>("secondNumber");
    QTest::newRow("2 before 1") << "2"
                                << "1";
    QTest::newRow("5 and 7") << "5"
                             << "7";
    QTest::newRow("7 before 5") << "7"
                                << "5";
}

// Count and dilution factors follow the plate numbers of the median table, not list positions.
void tst_XPonentCsvReader::plateNumbersNotInOrder()
{
    QFETCH(QString, firstNumber);
    QFETCH(QString, secondNumber);
    const Export e = twoPlateExport(firstNumber, secondNumber);
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    QCOMPARE(test->plates()->count(), 2);
    const int analyte = test->analytes()->idAt(2);
    for (const Well& w : std::as_const(e.wells)) {
        const auto [plateNumber, wellName] = plateAndWell(w.location);
        const int plateId = plateIdOf(*test, e, plateNumber);
        QVERIFY2(plateId > 0, qPrintable(w.location));
        const CWellData well = test->plates()->byId(plateId)->well(CWellLocation(wellName));
        QCOMPARE(well.sampleId(), w.sample);
        QCOMPARE(well.response(analyte), w.medians.at(2));
        // The counts and factors come from later tables than the medians do, so a well with the
        // right median and another plate's count shows that a later table looked up its plate
        // wrongly.
        QCOMPARE(well.rawSignalValues(analyte).value(QStringLiteral("Count")), double(w.counts.at(2)));
        QCOMPARE(well.dilutionFactor(analyte), w.dilution.isEmpty() ? 1.0 : w.dilution.toDouble());
    }
    // Plates are made in the order their numbers first appear.
    QCOMPARE(test->plates()->at(0)->well(CWellLocation("D1")).sampleId(), QStringLiteral("QC1"));
}

void tst_XPonentCsvReader::headerTablesEndAtBlankLine()
{
    Export e = twoPlateExport();
    QList<QStringList> header = Export::defaultHeader();
    // Each insertion makes the list one longer, so size() - 3 moves on by one and the rows land in
    // the order written, ahead of the last three header rows. In a header of N rows the blank row
    // goes to index N - 3 and the next one to N - 2. The blank row comes first so that the new
    // table does not run on from the one before it.
    header.insert(header.size() - 3, {});
    header.insert(header.size() - 3, { "AssayLotInfo:" });
    header.insert(header.size() - 3, { "Name", "Lot" });
    header.insert(header.size() - 3, { "Standard", "L1" });
    header.insert(header.size() - 3, { "Control", "L2" });
    header.insert(header.size() - 3, { "Blank", "L3" });
    e.header = header;
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    const QList<MetadataField> fields = test->metadata();

    const MetadataField* calibration = field(fields, "Most Recent Calibration and Verification Results:");
    QVERIFY(calibration);
    // A two-column table is kept as one flat list with "\n" after each row. This one also has a
    // "\n" after its last row, whereas the values of "CALInfo:" below end with a cell, so code
    // that splits such lists into rows has to take both forms.
    QCOMPARE(calibration->values(),
        QStringList({ "Event", "Result", "\n", "Last CAL1 Calibration", "Passed 10/17/2019 09:25:11", "\n",
            "Last VER1 Verification", "Passed 10/17/2019 09:27:16", "\n" }));
    const MetadataField* calInfo = field(fields, "CALInfo:");
    QVERIFY(calInfo);
    QCOMPARE(calInfo->values(),
        QStringList({ "1", "\n", "Classification Calibrator", "\n", "Lot", "ExpirationDate", "Result", "\n",
            "B93260", "02/08/2024", "Pass" }));
    const MetadataField* lots = field(fields, "AssayLotInfo:");
    QVERIFY(lots);
    // The lots field holds the heading and the first data row. The two rows after it are found
    // under an empty name, each with a "\n" in front, so no lot is lost: Standard is here, Control
    // and Blank are in the nameless field.
    QCOMPARE(lots->values(), QStringList({ "Name", "Lot", "\n", "Standard", "L1" }));
    const MetadataField* more = field(fields, QString());
    QVERIFY(more);
    QCOMPARE(more->values(), QStringList({ "\n", "Control", "L2", "\n", "Blank", "L3" }));
    // The rows after the tables keep their own meaning.
    QVERIFY(field(fields, "Samples"));
    QCOMPARE(field(fields, "ProtocolAnalysis")->values(), QStringList({ "On", "5PL", "\n", "Curve" }));
}

void tst_XPonentCsvReader::noResultsRow()
{
    Export e = twoPlateExport();
    // Without this row nothing marks the end of the header, so the header pass runs on into the
    // data sections. The medians must be read all the same, which the two plates show.
    e.resultsRow = false;
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    QCOMPARE(test->plates()->count(), 2);
    // Rows of sections that no parser of the header pass takes become header rows.
    QVERIFY(field(test->metadata(), "DataType:"));
}

void tst_XPonentCsvReader::protocolAnalysisKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values");
    // The cells after the key are taken in pairs and each pair becomes a column. "On", "Curve",
    // "5PL" gives the columns On over Curve and 5PL over nothing, so the first row is On, 5PL and
    // the second is Curve. With "Off" the state alone is kept, as a single value of kind 0, though
    // the row holds the other two cells as well.
    QTest::newRow("real key on") << "ProtocolAnalysis"
                                 << "On" << 1 << QStringList({ "On", "5PL", "\n", "Curve" });
    QTest::newRow("misspelt key on") << "ProtocolAnalysys"
                                     << "On" << 1 << QStringList({ "On", "5PL", "\n", "Curve" });
    QTest::newRow("real key off") << "ProtocolAnalysis"
                                  << "Off" << 0 << QStringList({ "Off" });
}

void tst_XPonentCsvReader::protocolAnalysisKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, state);
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    Export e = twoPlateExport();
    e.header = Export::defaultHeader();
    for (QStringList& row : e.header) {
        // value(0) gives an empty text for a blank header row, where at(0) would be out of range.
        // The whole row is replaced, so the cells after the key are the same three in each case
        // but for the state.
        if (row.value(0) == QLatin1String("ProtocolAnalysis"))
            row = QStringList { key, state, "Curve", "5PL" };
    }
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    const MetadataField* protocol = field(test->metadata(), key);
    QVERIFY(protocol);
    QCOMPARE(protocol->kind(), kind);
    QCOMPARE(protocol->values(), values);
}

// H12 is the last well of a 96-well plate, which has rows A to H and columns 1 to 12. I1 is the
// first step past the rows and A13 the first past the columns, so either one alone must make the
// plate grow to size 1.
void tst_XPonentCsvReader::plateGrowsFor384Wells_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<int>("size");
    QTest::newRow("H12") << "H12" << 0;
    QTest::newRow("I1") << "I1" << 1;
    QTest::newRow("A13") << "A13" << 1;
    QTest::newRow("P24") << "P24" << 1;
}

void tst_XPonentCsvReader::plateGrowsFor384Wells()
{
    QFETCH(QString, well);
    QFETCH(int, size);
    Export e = twoPlateExport();
    e.wells.last().location = QStringLiteral("8(2,%1)").arg(well);
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    // Growth belongs to one plate. The changed well is on the second, so the first keeps size 0
    // although both come from the same table.
    QCOMPARE(test->plates()->at(0)->plateSize(), 0);
    QCOMPARE(test->plates()->at(1)->plateSize(), size);
    QCOMPARE(test->plates()->at(1)->well(CWellLocation(well)).response(test->analytes()->idAt(0)), 9.5);
}

// Each row spoils one thing in an export that otherwise opens, so the thing named is the cause of
// the refusal. QByteArray::replace() leaves the bytes as they are when it finds nothing; the
// export would then load and refused() would fail, which shows that a pattern no longer fits what
// the builder writes.
void tst_XPonentCsvReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    // The length has to be given because the first byte is zero: from a plain character pointer
    // QByteArray stops at the first zero byte and would be empty, which repeats the row before.
    // The space after \xfe ends that escape, and the nine bytes include it.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe PK\x03\x04", 9);
    Export e = twoPlateExport();
    QTest::newRow("well beyond the plate") << e.bytes().replace("(1,E1)", "(1,Z99)");
    QTest::newRow("column beyond the plate") << e.bytes().replace("(1,E1)", "(1,A25)");
    QTest::newRow("three parts") << e.bytes().replace("(1,E1)", "(1,E1,E2)");
    QTest::newRow("plate zero") << e.bytes().replace("(1,E1)", "(0,E1)");
    // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. It must be refused
    // and not wrapped round to some other plate number.
    QTest::newRow("plate number overflow") << e.bytes().replace("(1,E1)", "(99999999999,E1)");
    QTest::newRow("too many analytes") << [] {
        Export wide = twoPlateExport();
        // The export already has three analytes, so the table ends up three past the limit. The
        // names are distinct, which leaves their number as the thing that is wrong.
        for (int n = 0; n < XPonentCsvReader::maxAnalytes; ++n)
            wide.analytes.append(QStringLiteral("A%1").arg(n));
        return wide.bytes();
    }();
    QTest::newRow("count well beyond the plate") << [] {
        QByteArray b = twoPlateExport().bytes();
        // The search for the well starts at the Count section, so the median table keeps its valid
        // E1 and the refusal comes from the count row. Row Q is the first after P, the last row of
        // 384 wells. Compare countRowShortOrOffPlate(), where J14, a valid location beyond the 96
        // wells, is accepted.
        const int count = b.indexOf("\"DataType:\",\"Count\"");
        return b.replace(b.indexOf("(1,E1)", count), 6, "(1,Q1)");
    }();
    QTest::newRow("units heading short")
        << e.bytes().replace("\"Analyte:\",\"IL-6\",\"TNF-a\",\"IL, 10\"", "\"Analyte:\"");
    QTest::newRow("no median section") << e.bytes().replace("\"Median\"", "\"Mean\"");
    QTest::newRow("first header row not Program") << e.bytes().replace("\"Program\"", "\"Programme\"");
    // The pattern runs on into the first well's row so that it fits a heading followed directly by
    // 1(1,A1). It holds the quotes and the CR LF of the builder's default form, so it has to
    // change along with them.
    QTest::newRow("median heading short") << e.bytes().replace(
        "\"Location\",\"Sample\",\"IL-6\",\"TNF-a\",\"IL, 10\",\"Total Events\"\r\n\"1(1,A1)",
        "\"Location\",\"Sample\"\r\n\"1(1,A1)");
}

void tst_XPonentCsvReader::refused()
{
    QFETCH(QByteArray, bytes);
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(!reader.load(*test));
}

void tst_XPonentCsvReader::tooManyPlates()
{
    Export e = twoPlateExport();
    const Well model = e.wells.first();
    e.wells.clear();
    // Makes one well per plate, as in "7(7,A1)", and one plate more than the limit. All the wells
    // are copies of one model, so nothing but the number of plates can cause the refusal.
    for (int plate = 1; plate <= XPonentCsvReader::maxPlates + 1; ++plate) {
        Well w = model;
        w.location = QStringLiteral("%1(%1,A1)").arg(plate);
        e.wells.append(w);
    }
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(!reader.load(*test));

    // Taking one well away leaves exactly the limit, which must load. The two halves together fix
    // the bound: a reader that compared with the wrong operator would fail one of them.
    e.wells.removeLast();
    auto accepted = newTest();
    XPonentCsvReader fewer(e.bytes());
    QVERIFY(fewer.load(*accepted));
    QCOMPARE(accepted->plates()->count(), XPonentCsvReader::maxPlates);
}

void tst_XPonentCsvReader::countRowOfUnknownPlatePassedOver()
{
    QByteArray bytes = twoPlateExport().bytes();
    const int count = bytes.indexOf("\"DataType:\",\"Count\"");
    // The 7 is the length of "(2,H12)". The median table is not touched, so plate 3 is known to
    // the Count section alone. The row is skipped and the load goes on, unlike a count row whose
    // well is off the grid, which refused_data() has.
    bytes.replace(bytes.indexOf("(2,H12)", count), 7, "(3,H12)");
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(reader.load(*test));
    const int analyte = test->analytes()->idAt(0);
    // The skipped row leaves H12 without a count at all, which is not the same as a count of 0. A1
    // of the same plate shows that the rows around it were still read.
    QVERIFY(!test->plates()->at(1)->well(CWellLocation("H12")).rawSignalValues(analyte).contains("Count"));
    QCOMPARE(test->plates()->at(1)->well(CWellLocation("A1")).rawSignalValues(analyte).value("Count"), 71.0);
}

void tst_XPonentCsvReader::countRowShortOrOffPlate_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("well");
    QTest::addColumn<QList<double>>("counts");
    // The count row of E1 on plate 1 (counts 63, 64, 65), changed in the Count section only.
    QTest::newRow("as written") << QByteArray() << QByteArray() << "E1" << QList<double> { 63, 64, 65 };
    // A count cell that is lacking or empty is stored as 0, and the cells before it keep their
    // values. Medians follow another rule: missingMedianIsNoValue() expects NaN for an empty one.
    QTest::newRow("last cell lacking")
        << QByteArray("\"64\",\"65\",\"500\"") << QByteArray("\"64\"") << "E1" << QList<double> { 63, 64, 0 };
    QTest::newRow("all cells lacking")
        << QByteArray("\"63\",\"64\",\"65\",\"500\"") << QByteArray() << "E1" << QList<double> { 0, 0, 0 };
    QTest::newRow("empty cell") << QByteArray("\"64\",\"65\"") << QByteArray("\"\",\"65\"") << "E1"
                                << QList<double> { 63, 0, 65 };
    // A valid well beyond 96 wells: a hidden well of the 96-well plate keeps the counts.
    QTest::newRow("J14 off the plate")
        << QByteArray("\"5(1,E1)\"") << QByteArray("\"5(1,J14)\"") << "J14" << QList<double> { 63, 64, 65 };
}

void tst_XPonentCsvReader::countRowShortOrOffPlate()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, well);
    QFETCH(QList<double>, counts);
    QByteArray bytes = twoPlateExport().bytes();
    const int count = bytes.indexOf("\"DataType:\",\"Count\"");
    const int row = bytes.indexOf("\"5(1,E1)\"", count);
    if (!from.isEmpty()) {
        const int at = bytes.indexOf(from, row);
        // indexOf() gives -1 when the text is not found, and it may also find it in a later row.
        // Both would change something other than the row of E1 and leave the case testing nothing,
        // so the match has to lie between the start of that row and its line feed.
        QVERIFY(at >= row && at < bytes.indexOf('\n', row));
        bytes.replace(at, from.size(), to);
    }
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(reader.load(*test));
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate96));
    const QList<int> analytes = test->analytes()->ids();
    for (int n = 0; n < analytes.size(); ++n) {
        const QMap<QString, double> values = plate->well(CWellLocation(well)).rawSignalValues(analytes.at(n));
        QVERIFY(values.contains(QStringLiteral("Count")));
        QCOMPARE(values.value(QStringLiteral("Count")), counts.at(n));
    }
    // The hidden well is not among the plate's wells.
    QCOMPARE(plate->wellLocations().contains(CWellLocation(well)), well != QLatin1String("J14"));
}

// The cells after "Date" are read together, so a date and a time may stand in two cells or in one.
// The examples leave no doubt about the order of day and month: 17 and 25 cannot be months, so
// 10/17 has the month first and 25/03 the day first.
void tst_XPonentCsvReader::acquisitionDate_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QStringList>("earlier"); // the cells of a date row before, if any
    QTest::newRow("M/d/yyyy h:mm AP") << QStringList { "10/17/2019", "12:34 PM" }
                                      << QDateTime(QDate(2019, 10, 17), QTime(12, 34)) << QStringList();
    QTest::newRow("dd/MM/yyyy hh:mm") << QStringList { "25/03/2024", "08:18" }
                                      << QDateTime(QDate(2024, 3, 25), QTime(8, 18)) << QStringList();
    // The year 24 has to come out as 2024. Qt's own two-digit year format counts from 1900 by
    // default and would give 1924.
    QTest::newRow("two-digit year") << QStringList { "3/25/24", "8:18 AM" }
                                    << QDateTime(QDate(2024, 3, 25), QTime(8, 18)) << QStringList();
    QTest::newRow("ISO") << QStringList { "2023-04-06", "18:06" }
                         << QDateTime(QDate(2023, 4, 6), QTime(18, 6)) << QStringList();
    QTest::newRow("ISO with seconds") << QStringList { "2023-04-06 18:06:09" }
                                      << QDateTime(QDate(2023, 4, 6), QTime(18, 6, 9)) << QStringList();
    // A date that cannot be read is no reason to refuse the file: the load succeeds and the time
    // stays invalid. In the last case such a row also takes away the readable date before it, so
    // the reader does not fall back on the earlier one.
    QTest::newRow("none of the forms") << QStringList { "yesterday" } << QDateTime() << QStringList();
    // The last date row is the test's.
    QTest::newRow("the last of two") << QStringList { "10/17/2019", "12:34 PM" }
                                     << QDateTime(QDate(2019, 10, 17), QTime(12, 34))
                                     << QStringList { "1/2/2000", "1:00 AM" };
    QTest::newRow("the last of two, of none of the forms")
        << QStringList { "yesterday" } << QDateTime() << QStringList { "1/2/2000", "1:00 AM" };
}

void tst_XPonentCsvReader::acquisitionDate()
{
    QFETCH(QStringList, cells);
    QFETCH(QDateTime, expected);
    QFETCH(QStringList, earlier);
    Export e = twoPlateExport();
    e.header = Export::defaultHeader();
    // Index 2 is the place of the date row in the default header. It is replaced first and the
    // earlier row inserted in front of it afterwards; the other way round, the replacement would
    // overwrite the earlier row and leave the default date as the last.
    e.header[2] = QStringList { "Date" } + cells;
    if (!earlier.isEmpty())
        e.header.insert(2, QStringList { "Date" } + earlier);
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    QCOMPARE(test->executedOn(), expected);
}

void tst_XPonentCsvReader::missingMedianIsNoValue()
{
    // The instrument left the median of IL-6 in E1 (plate 1) empty, and E1's row lacks the cell of the
    // third analyte: neither is a measured 0.
    QByteArray bytes = twoPlateExport().bytes();
    const int median = bytes.indexOf("\"DataType:\",\"Median\"");
    const int row = bytes.indexOf("\"5(1,E1)\"", median);
    // The 8 covers "111.25" with both its quotes, and an empty quoted cell takes its place, so the
    // cells after it stay in their columns. The search starts at the row of E1 inside the Median
    // section, which leaves the other tables as they were.
    bytes.replace(bytes.indexOf("\"111.25\"", row), 8, "\"\"");
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(reader.load(*test));
    const QList<int> analytes = test->analytes()->ids();
    const CWellData well = test->plates()->at(0)->well(CWellLocation("E1"));
    // NaN is how a test says that there is no value, in the response as well as in the raw signal
    // it is taken from. The neighbouring analyte must still read 222.5, which shows that the empty
    // cell shifted nothing.
    QVERIFY(std::isnan(well.response(analytes.at(0))));
    QVERIFY(std::isnan(well.rawSignalValues(analytes.at(0)).value(QStringLiteral("MFI"))));
    QCOMPARE(well.response(analytes.at(1)), 222.5);
    // The count of the well keeps its value.
    QCOMPARE(well.rawSignalValues(analytes.at(0)).value(QStringLiteral("Count")), 63.0);
}

void tst_XPonentCsvReader::manyEqualAnalyteNames()
{
    // A median table of 1000 equal analyte names opens, each name made unique.
    Export e = twoPlateExport();
    e.analytes = QStringList(XPonentCsvReader::maxAnalytes, QStringLiteral("X"));
    auto test = newTest();
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    const QStringList names = test->analytes()->names();
    QCOMPARE(names.size(), XPonentCsvReader::maxAnalytes);
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    // The first keeps its name and each repeat gets its running number: the second is "X 1" and
    // the thousandth "X 999". The set compared above has as many members as the list, so no two
    // names are equal anywhere between those checked here.
    QCOMPARE(names.at(0), QStringLiteral("X"));
    QCOMPARE(names.at(1), QStringLiteral("X 1"));
    QCOMPARE(names.last(), QStringLiteral("X 999"));

    // Two median sections of that width pass the limit of the file together: refused.
    QByteArray twice = e.bytes();
    const int median = twice.indexOf("\"DataType:\",\"Median\"");
    const int count = twice.indexOf("\"DataType:\",\"Count\"");
    // Copies everything from the Median row up to the Count row and puts it in front of the Count
    // row, so the two median sections follow one another. Each is within the limit taken alone, as
    // the first half of this slot shows.
    twice.insert(count, twice.mid(median, count - median));
    auto refused = newTest();
    XPonentCsvReader second(twice);
    QVERIFY(!second.load(*refused));
}

// A row that lacks the cells of its analytes reads them as no values, and costs the file a few bytes
// but the test a value for each analyte: the tables of wells store no more values than the file
// has bytes. A file at that bound opens, with every value it lacks read as none; one row more is
// refused with the reason.
void tst_XPonentCsvReader::rowsLackingValuesBoundedByTheFile_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("row"); // %1: the row's number from 1
    QTest::addColumn<int>("valuesBefore"); // stored by the start

    // The heading with its 1000 analytes is nearly all of the start: the names "A0" to "A999" with
    // their commas take 4890 of 4966 bytes. A row below it has 13 bytes but stands for 1000
    // values, so the bound is reached after a handful of rows.
    QByteArray median = "Program,xPONENT\r\nResults\r\n\r\nDataType:,Median\r\nLocation,Sample";
    for (int n = 0; n < XPonentCsvReader::maxAnalytes; ++n)
        median += ",A" + QByteArray::number(n);
    median += ",Total Events\r\n";
    QTest::newRow("median rows, one well") << median << "\"1(1,A1)\",s" << 0;
    QTest::newRow("median rows, a plate each") << median << "\"%1(%1,A1)\",s" << 0;
    // The start of this case already has one median row, which stores a value for each analyte
    // before the first count row is read. That is what the last column accounts for.
    QTest::newRow("count rows") << median + "\"1(1,A1)\",s\r\n\r\nDataType:,Count\r\nLocation,Sample\r\n"
                                << "\"1(1,A1)\"" << XPonentCsvReader::maxAnalytes;
}

void tst_XPonentCsvReader::rowsLackingValuesBoundedByTheFile()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, row);
    QFETCH(int, valuesBefore);
    const int analytes = XPonentCsvReader::maxAnalytes;
    // A template without %1 comes back unchanged, so the one-well cases repeat the same row, while
    // the other case gets a new plate number each time.
    const auto rowText = [&row](int number) { return row.arg(number).toLatin1() + "\r\n"; };
    QByteArray atBound = start;
    int rows = 0;
    // Adds rows as long as the values stored, with the next row counted in, do not exceed the
    // bytes of the file including that row. For the first case, five rows store 5000 values in
    // 4966 + 65 = 5031 bytes, and a sixth would need 6000 in 5044, so the loop stops at five.
    while (qint64(valuesBefore) + qint64(rows + 1) * analytes <= atBound.size() + rowText(rows + 1).size())
        atBound += rowText(++rows);
    // Without at least one row the file would have no lacking values to read, and the checks below
    // would say nothing about the bound.
    QVERIFY(rows > 0);

    auto test = newTest();
    XPonentCsvReader reader(atBound);
    QVERIFY(reader.load(*test));
    QVERIFY(reader.errorText().isEmpty());
    const QList<int> ids = test->analytes()->ids();
    QCOMPARE(ids.size(), analytes);
    const CWellData a1 = test->plates()->at(0)->well(CWellLocation("A1"));
    QVERIFY(std::isnan(a1.response(ids.first())) && std::isnan(a1.response(ids.last())));

    auto beyond = newTest();
    // One more row is the smallest step past the bound. The text of the error is compared too,
    // because a refusal for some other reason would also make load() return false.
    XPonentCsvReader refused(atBound + rowText(rows + 1));
    QVERIFY(!refused.load(*beyond));
    QCOMPARE(refused.errorText(), XPonentCsvReader::lackingCellsText());
}

void tst_XPonentCsvReader::oversizedDataRefused()
{
    // A readable export padded past the limit is refused before it is parsed; the test stays empty.
    QByteArray bytes = twoPlateExport().bytes();
    // The padding brings the data to one byte more than the limit, the smallest size that has to
    // be refused. It consists of blank lines at the end, so the export in front of it stays
    // readable and its size is the one thing against it.
    bytes.append(QByteArray(XPonentCsvReader::maxFileSize - bytes.size() + 1, '\n'));
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(!reader.load(*test));
    QCOMPARE(reader.errorText(), XPonentCsvReader::tooLargeText());
    QCOMPARE(test->analytes()->count(), 0);
    QCOMPARE(test->plates()->count(), 0);

    // The same export unpadded reads.
    XPonentCsvReader small(twoPlateExport().bytes());
    auto read = newTest();
    QVERIFY(small.load(*read));
    QVERIFY(small.errorText().isEmpty());
}

// Every well of a plate carries one sample name, so every well is in one replicate set: each row
// of the dilution table and of the expected concentrations reaches all of them, and the last row
// that gives a value decides it. The plate is built without a notice per well.
void tst_XPonentCsvReader::oneSampleOnEveryWell_data()
{
    QTest::addColumn<int>("wells");
    QTest::newRow("96 wells") << 96;
    QTest::newRow("384 wells") << 384;
}

void tst_XPonentCsvReader::oneSampleOnEveryWell()
{
    QFETCH(int, wells);
    Export e;
    e.analytes = { "IL-6", "TNF-a", "IL-10" };
    e.beadIds = { 19, 35, 42 };
    e.units = { "pg/mL", "pg/mL", "pg/mL" };
    // Wells are numbered along the rows. On a 96-well plate, w = 13 gives row 13 / 12 = 1, which
    // is B, and column 13 % 12 + 1 = 2, so B2. On a 384-well plate, w = 383 gives row 15, which is
    // P, and column 24.
    const int columns = wells == 96 ? 12 : 24;
    for (int w = 0; w < wells; ++w) {
        const QString name = QChar(char('A' + w / columns)) + QString::number(w % columns + 1);
        // The factors run from 1 to 7 and start again, so neighbouring rows disagree about the
        // factor of the one sample, and the result shows which row was taken.
        e.wells << Well { QStringLiteral("%1(1,%2)").arg(w + 1).arg(name), "Standard1",
            { 100.0 + w, 200.0 + w, 300.0 + w }, { 50, 51, 52 }, QString::number(1 + w % 7) };
    }
    // A second, shorter row for the sample overrides the first for the first analyte only; a value
    // beyond the analytes and a sample no well carries go nowhere.
    e.standards = { { "Standard1", { 10.0, 20.0, 30.0, 40.0 } }, { "Nobody", { 1.0, 2.0, 3.0 } },
        { "Standard1", { 15.0 } } };

    auto test = newTest();
    // The spy has to be connected before the load, since it records only what is signalled from
    // then on. A notice for each well would make at least 96, so the small limit below tells the
    // two ways of building a plate apart.
    QSignalSpy notices(test->plates(), &CTestDataManager::dataChanged);
    XPonentCsvReader reader(e.bytes());
    QVERIFY(reader.load(*test));
    // The plate's size and its one group are announced; its wells are not.
    QVERIFY2(notices.count() <= 3, qPrintable(QString::number(notices.count())));

    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->wellCount(), wells);
    const QList<int> analytes = test->analytes()->ids();
    // The factor of the last well holds for all: 95 % 7 is 4, so 5 for 96 wells, and 383 % 7 is 5,
    // so 6 for 384. The first row gives 1 in both cases, so taking the first row instead of the
    // last would be noticed.
    const double lastFactor = 1 + (wells - 1) % 7;
    for (const CWellLocation& location : plate->wellLocations()) {
        const CWellData well = plate->well(location);
        QCOMPARE(well.sampleId(), QStringLiteral("Standard1"));
        QCOMPARE(well.replicateGroup(), 1);
        // 15 comes from the sample's later, shorter row. 20 and 30 stay from its first row,
        // because a row changes just the analytes it has values for.
        QCOMPARE(well.expectedConcentration(analytes.at(0)), 15.0);
        QCOMPARE(well.expectedConcentration(analytes.at(1)), 20.0);
        QCOMPARE(well.expectedConcentration(analytes.at(2)), 30.0);
        for (const int analyte : analytes)
            QCOMPARE(well.dilutionFactor(analyte), lastFactor);
    }
}

// A test holds no more experiments than the program's own files hold: each median section makes
// one per plate, and a file whose sections would make more is refused.
void tst_XPonentCsvReader::experimentsBoundLikeOwnFiles_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("at the bound") << XPonentCsvReader::maxExperiments << true;
    QTest::newRow("past the bound") << XPonentCsvReader::maxExperiments + 1 << false;
}

void tst_XPonentCsvReader::experimentsBoundLikeOwnFiles()
{
    QFETCH(int, sections);
    QFETCH(bool, loaded);
    QByteArray bytes = "Program,xPONENT\r\nResults\r\n";
    bytes += "DataType:,Median\r\nLocation,Sample,IL-6,Total Events\r\n\"1(1,A1)\",Standard1,100,50\r\n";
    // The sections after the first name no analyte and have one well of plate 1. They add no
    // analytes and no further plates, so the number of experiments is what grows with them, by one
    // for each section.
    for (int s = 1; s < sections; ++s)
        bytes += "DataType:,Median\r\nLocation,Sample,Total Events\r\n\"1(1,A1)\",Standard1,50\r\n";
    auto test = newTest();
    XPonentCsvReader reader(bytes);
    // The expected warning has to be announced before load() writes it. Qt Test also fails the
    // slot if an announced message does not come, so this checks that the refusal is reported as
    // well as returned.
    if (!loaded)
        QTest::ignoreMessage(QtWarningMsg, "Failed parsing Median data");
    QCOMPARE(reader.load(*test), loaded);
    if (loaded) {
        QCOMPARE(test->experiments()->count(), sections);
        QCOMPARE(test->experiments()->names().last(), QStringLiteral("Experiment %1").arg(sections));
        // Each section took A1 afresh: only the last experiment keeps a curve of its group.
        QCOMPARE(test->experiments()->at(sections - 1)->curveCount(), 1);
        // With a single section the first experiment is also the last, and so it has the curve.
        // With more, the well has moved on to a later experiment and the first is left with none.
        QCOMPARE(test->experiments()->at(0)->curveCount(), sections == 1 ? 1 : 0);
    }
}

// The file is read from its bytes as they are: byte order marks at its start are dropped, and a
// carriage return doubled before a line feed counts once, inside quoted cells too.
void tst_XPonentCsvReader::byteOrderMarksAndCarriageReturns_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("lineEnd");
    // EF BB BF is the byte order mark in UTF-8. If one were left in front of the first cell, that
    // cell would no longer read "Program", and refused_data() shows that a file not starting with
    // that row is not opened.
    QTest::newRow("one mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("\r\n");
    QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << QByteArray("\r\n");
    QTest::newRow("CR CR LF") << QByteArray() << QByteArray("\r\r\n");
    QTest::newRow("mark and CR CR LF") << QByteArray("\xEF\xBB\xBF") << QByteArray("\r\r\n");
}

void tst_XPonentCsvReader::byteOrderMarksAndCarriageReturns()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, lineEnd);
    Export plain = twoPlateExport();
    QList<QStringList> header = Export::defaultHeader();
    header[7] = QStringList { "ProtocolDescription", "first\r\nsecond" };
    plain.header = header;
    // The variant is copied after the header is set, so the two exports differ in nothing but the
    // line ends, the carriage returns inside the description and the bytes put in front. Its
    // description has the doubled carriage return in all four cases, also where the line ends are
    // plain CR LF.
    Export variant = plain;
    variant.lineEnd = lineEnd;
    variant.header[7][1] = QStringLiteral("first\r\r\nsecond");

    auto expected = newTest();
    XPonentCsvReader plainReader(plain.bytes());
    QVERIFY(plainReader.load(*expected));
    auto test = newTest();
    XPonentCsvReader reader(prefix + variant.bytes());
    QVERIFY(reader.load(*test));

    // compareTests() would be content if both readings were wrong in the same way. This line
    // compares with the literal text: one carriage return is dropped, and the line break inside
    // the cell remains.
    QCOMPARE(field(test->metadata(), "ProtocolDescription")->values(), QStringList({ "first\r\nsecond" }));
    compareTests(*test, *expected);
}

// The reader drops the tables it never reads from bytes it owns before it fills the test; bytes the
// caller keeps are read whole. Both must make the same test, whatever stands in the tables dropped
// and wherever the header ends.
void tst_XPonentCsvReader::unreadTablesLeaveTheTestAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cut"); // bytes of the file kept; 0: all

    const auto withUnreadTables = [](const QByteArray& lineEnd) {
        Export e = twoPlateExport();
        e.lineEnd = lineEnd;
        // Rows that would mean something elsewhere: a location, a "Results" row, a cell over two
        // lines, a CRC row and a blank line.
        const QByteArray unread = e.line({ "DataType:", "Net MFI" })
            + e.line({ "Location", "Sample", "IL-6" }) + e.line({ "1(1,A1)", "Standard1", "999" })
            + e.line({ "Results" }) + lineEnd + e.line({ "2(1,B1)", "two\nlines", "998" })
            + e.line({ "CRC32: 0" }) + lineEnd;
        QByteArray bytes = e.bytes();
        const QByteArray median = e.line({ "DataType:", "Median" });
        const QByteArray count = e.line({ "DataType:", "Count" });
        // The block goes in twice, between the two tables that are read and in front of the first.
        // The positions are searched for each time and not kept, since an insertion moves what
        // comes after it.
        bytes.insert(bytes.indexOf(count), unread);
        bytes.insert(bytes.indexOf(median), unread);
        return bytes;
    };
    QTest::newRow("between read tables") << withUnreadTables("\r\n") << QString() << 0;
    QTest::newRow("line feeds") << withUnreadTables("\n") << QString() << 0;
    QTest::newRow("carriage returns") << withUnreadTables("\r") << QString() << 0;
    // Cut short, in a table read and in one dropped: both readings tell the same.
    const QByteArray unread = withUnreadTables("\r\n");
    const int count = int(unread.indexOf("\"DataType:\",\"Count\""));
    QTest::newRow("cut inside a table read")
        << unread << QString() << int(unread.indexOf("\"7(2,B2)\"", count)) + 12;
    QTest::newRow("cut inside a table dropped")
        << unread << QString() << int(unread.lastIndexOf("\"2(1,B1)\",\"two", count)) + 14;

    // A "Results" row that a count section takes as its heading does not end the header: the
    // table after it is a header row yet.
    Export early = twoPlateExport();
    QList<QStringList> header = Export::defaultHeader();
    const QList<QStringList> tables { { "DataType:", "Count" }, { "Results" }, { "DataType:", "Notes" },
        { "Note", "kept" } };
    // Inserting at size() - 2 keeps the four rows in order, ahead of the last two header rows,
    // since the list grows by one each time.
    for (const QStringList& row : tables)
        header.insert(header.size() - 2, row);
    early.header = header;
    QTest::newRow("results row taken by a section") << early.bytes() << QString() << 0;

    Export noResults = twoPlateExport();
    noResults.resultsRow = false;
    QTest::newRow("no results row") << noResults.bytes() << QString() << 0;

    for (const char* file : { "CovidOISExPONTENT.csv", "New_Batch_14_20140513_082522.csv",
             "luminex_xPONENT_example02.csv", "luminex_xPONENT_example02_saved.csv" })
        QTest::newRow(file) << QByteArray() << QString::fromLatin1(file) << 0;
    QTest::newRow("first 100 KB of a 30-analyte export")
        << QByteArray() << QStringLiteral("CovidOISExPONTENT.csv") << 100 * 1024;
}

void tst_XPonentCsvReader::unreadTablesLeaveTheTestAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, file);
    QFETCH(int, cut);
    if (!file.isEmpty()) {
        QFile export_(QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/") + file);
        // The files are not part of the project, so their absence skips the case and does not fail
        // it. The cases built in memory have no file name and do not come here.
        if (!export_.open(QIODevice::ReadOnly))
            QSKIP("The real xPONENT exports are not beside the project (../shared/external/xponent)");
        bytes = export_.readAll();
    }
    if (cut > 0)
        bytes.truncate(cut);
    QVERIFY(!bytes.contains("\r\r\n"));

    auto whole = newTest();
    XPonentCsvReader wholeReader(bytes);
    QVERIFY(wholeReader.load(*whole));
    auto test = newTest();
    // The constructor from pointer and length copies the bytes, and the temporary is handed
    // straight to the reader, which is then their single holder. Passing bytes itself would share
    // its buffer with this function, as the reading above does, and the slot would compare one way
    // of reading with itself.
    XPonentCsvReader reader(QByteArray(bytes.constData(), bytes.size()));
    QVERIFY(reader.load(*test));
    compareTests(*test, *whole);
    QCOMPARE(reader.warningText(), wholeReader.warningText());
    // The warning is expected in exactly the cases that cut the file, which also means that the
    // complete real exports must give none.
    QCOMPARE(reader.warningText().isEmpty(), cut == 0);
}

// A file cut short opens with what it holds, each value as the file gives it, and a warning that
// names where the file ends and the sections its flavour writes that it lacks. A row the cut went
// through gives nothing: its last value may have lost digits. A whole export gives no warning,
// with its CRC lines or without.
void tst_XPonentCsvReader::cutExportOpensWithWhatItHolds_data()
{
    QTest::addColumn<bool>("sixtyTwoPlex"); // the export: sixtyTwoPlexExport(), else cutExport()
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wellsRead"); // of the builder's wells, in the order of the median table
    QTest::addColumn<int>("countsRead");
    QTest::addColumn<bool>("concentrationsRead");
    QTest::addColumn<bool>("unitsRead");
    QTest::addColumn<int>("dilutionsRead");
    QTest::addColumn<QString>("where"); // empty: no warning
    QTest::addColumn<QStringList>("absent");

    const QByteArray full = cutExport().bytes();
    // The file up to the text in the section, and extra bytes of it.
    const auto upTo = [&full](const char* section, const char* text, int extra) {
        const qsizetype start = full.indexOf(QByteArray("\"DataType:\",\"") + section + '"');
        return full.left((text ? full.indexOf(text, start) : start) + extra);
    };
    // The sections a warning can name as absent, in file order. The expected concentrations are a
    // section of this export too, yet no list of absent sections here has them, even where the
    // file ends before them.
    const QStringList afterCount { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    const QStringList afterMedian = QStringList { "Count" } + afterCount;

    QTest::newRow("whole") << false << full << 8 << 8 << true << true << 8 << QString() << QStringList();
    Export noCrc = cutExport();
    noCrc.crc = false;
    noCrc.quoted = false;
    noCrc.lineEnd = "\n";
    QTest::newRow("whole, without CRC lines, unquoted")
        << false << noCrc.bytes() << 8 << 8 << true << true << 8 << QString() << QStringList();

    // In the median table the warning gives the wells read without a total, because the table that
    // would tell the total is itself cut. In the later tables of wells it can say "after 6 of 8
    // wells", the 8 coming from the complete median table.
    QTest::newRow("inside a location of the median table")
        << false << upTo("Median", "\"4(1,D1)\"", 2) << 3 << 0 << false << false << 0
        << "it ends inside the section \"Median\", after 3 wells" << afterMedian;
    QTest::newRow("at a line end in the median table")
        << false << upTo("Median", "\"6(2,A1)\"", 0) << 5 << 0 << false << false << 0
        << "it ends inside the section \"Median\", after 5 wells" << afterMedian;
    QTest::newRow("inside a count") << false << upTo("Count", "\"7(2,B2)\"", 24) << 8 << 6 << false << false
                                    << 0 << "it ends inside the section \"Count\", after 6 of 8 wells"
                                    << afterCount;
    QTest::newRow("between sections") << false << upTo("Avg Net MFI", nullptr, 0) << 8 << 8 << false << false
                                      << 0 << "it ends after the section \"Count\"" << afterCount;
    QTest::newRow("inside the expected concentrations")
        << false << upTo("Standard Expected Concentration", "\"Background0\"", 0) << 8 << 8 << true << false
        << 0 << "it ends inside the section \"Standard Expected Concentration\""
        << QStringList { "Units", "Dilution Factor", "Warnings/Errors" };
    // The cut leaves "2" of the factor 25.
    QTest::newRow("inside a dilution factor")
        << false << upTo("Dilution Factor", "\"25\"", 2) << 8 << 8 << true << true << 4
        << "it ends inside the section \"Dilution Factor\", after 4 of 8 wells"
        << QStringList { "Warnings/Errors" };
    QTest::newRow("inside the last section")
        << false << upTo("Warnings/Errors", "Low bead", 5) << 8 << 8 << true << true << 8
        << "it ends inside the section \"Warnings/Errors\"" << QStringList();
    // Four bytes of the CRC line leave "-- C", which is not taken for the start of the trailer.
    // All values are there and no section is absent, but the file still counts as cut.
    QTest::newRow("inside the CRC lines")
        << false << full.left(full.indexOf("-- CRC --") + 4) << 8 << 8 << true << true << 8
        << "it ends after the section \"Warnings/Errors\"" << QStringList();
    // The 62-plex exports of the newer software write neither "Avg Net MFI" nor "Warnings/Errors" and
    // end with the dilution factors: whole, they give no warning, whatever their CRC lines say;
    // cut, they name only the sections they write, once the file shows its flavour.
    const QByteArray plex = sixtyTwoPlexExport().bytes();
    // The 62-plex cases mean something only if the builder really leaves both sections out; with
    // either of them present, the file would show the other flavour.
    QVERIFY(!plex.contains("Avg Net MFI") && !plex.contains("Warnings/Errors"));
    const auto variant = [](auto change) {
        Export e = sixtyTwoPlexExport();
        change(e);
        return e.bytes();
    };
    QTest::newRow("62-plex, whole") << true << plex << 96 << 96 << true << true << 96 << QString()
                                    << QStringList();
    QTest::newRow("62-plex, without CRC lines") << true << variant([](Export& e) { e.crc = false; }) << 96
                                                << 96 << true << true << 96 << QString() << QStringList();
    QTest::newRow("62-plex, checksum line of another program")
        << true << variant([](Export& e) { e.checksumLine = "CRC1: 1234"; }) << 96 << 96 << true << true << 96
        << QString() << QStringList();
    QTest::newRow("62-plex, unquoted, line feeds, checksum line of another program")
        << true << variant([](Export& e) {
               e.quoted = false;
               e.lineEnd = "\n";
               e.checksumLine = "CRC1: 1234";
           })
        << 96 << 96 << true << true << 96 << QString() << QStringList();
    // Ends the file just before the checksum, so the CRC line is the last one. That line alone is
    // enough for the file to count as whole.
    QTest::newRow("62-plex, CRC line alone") << true << plex.left(plex.indexOf("CRC32")) << 96 << 96 << true
                                             << true << 96 << QString() << QStringList();
    const qsizetype plexMedian = plex.indexOf("\"DataType:\",\"Median\"");
    const qsizetype plexDilutions = plex.indexOf("\"DataType:\",\"Dilution Factor\"");
    // Before the place of "Avg Net MFI" a file shows no flavour: it is taken for the one that
    // writes both.
    QTest::newRow("62-plex, inside the median table")
        << true << plex.left(plex.indexOf("\"41(1,", plexMedian) + 4) << 40 << 0 << false << false << 0
        << "it ends inside the section \"Median\", after 40 wells" << afterMedian;
    QTest::newRow("62-plex, between the units and the dilution factors")
        << true << plex.left(plexDilutions) << 96 << 96 << true << true << 0
        << "it ends after the section \"Units\"" << QStringList { "Dilution Factor" };
    QTest::newRow("62-plex, inside the dilution factors")
        << true << plex.left(plex.indexOf("\"51(1,", plexDilutions) + 4) << 96 << 96 << true << true << 50
        << "it ends inside the section \"Dilution Factor\", after 50 of 96 wells" << QStringList();
    QTest::newRow("62-plex, inside the CRC line")
        << true << plex.left(plex.indexOf("-- CRC --") + 4) << 96 << 96 << true << true << 96
        << "it ends after the section \"Dilution Factor\"" << QStringList();
}

void tst_XPonentCsvReader::cutExportOpensWithWhatItHolds()
{
    QFETCH(bool, sixtyTwoPlex);
    QFETCH(QByteArray, bytes);
    QFETCH(int, wellsRead);
    QFETCH(int, countsRead);
    QFETCH(bool, concentrationsRead);
    QFETCH(bool, unitsRead);
    QFETCH(int, dilutionsRead);
    QFETCH(QString, where);
    QFETCH(QStringList, absent);
    // Must be the same export the row's bytes were made from, since the expected values are taken
    // from it. The variants change quoting, line ends and CRC lines but no value, so one export
    // serves for all of them.
    const Export e = sixtyTwoPlex ? sixtyTwoPlexExport() : cutExport();

    auto test = newTest();
    XPonentCsvReader reader(bytes);
    QVERIFY(reader.load(*test));
    QCOMPARE(reader.warningText(), where.isEmpty() ? QString() : cutShortText(where, absent));

    const QList<int> analytes = test->analytes()->ids();
    // In no case does the cut lie before the end of the median heading, so the names are complete
    // even where just a few wells were read.
    QCOMPARE(test->analytes()->names(), e.analytes);
    for (int n = 0; n < analytes.size(); ++n)
        QCOMPARE(test->analytes()->byId(analytes.at(n))->beadId(),
            unitsRead ? e.beadIds.at(n) : CAnalyteData().beadId());
    // Counts the measured wells of all plates. The loop below looks at the expected wells alone
    // and would not notice one too many, such as a well made from the row the cut went through.
    int measured = 0;
    for (int p = 0; p < test->plates()->count(); ++p) {
        const CPlateData* plate = test->plates()->at(p);
        for (const CWellLocation& location : plate->wellLocations())
            measured += plate->well(location).runStatus() == 1;
    }
    QCOMPARE(measured, wellsRead);
    for (int i = 0; i < wellsRead; ++i) {
        const Well& w = e.wells.at(i);
        const auto [plateNumber, wellName] = plateAndWell(w.location);
        const CWellData well
            = test->plates()->byId(plateIdOf(*test, e, plateNumber))->well(CWellLocation(wellName));
        // The index of a well serves for the dilution table too, as it lists the wells in the
        // order of the median table. Beyond the rows read the factor is 1, so in the case cut
        // inside "25" the well at index 4 has to give 1, neither 2 nor 25.
        const double dilution = i < dilutionsRead && !w.dilution.isEmpty() ? w.dilution.toDouble() : 1.0;
        double expected = 0.0;
        for (const auto& [sample, values] : e.standards) {
            if (concentrationsRead && sample == w.sample)
                expected = values.at(1);
        }
        for (int n = 0; n < analytes.size(); ++n) {
            QCOMPARE(well.response(analytes.at(n)), w.medians.at(n));
            const QMap<QString, double> raw = well.rawSignalValues(analytes.at(n));
            // A count that was not read must be absent, where a 0 would pass for a measurement.
            // The comparison works both ways: counts present beyond the cut fail as well as counts
            // lacking before it.
            QCOMPARE(raw.contains(QStringLiteral("Count")), i < countsRead);
            if (i < countsRead)
                QCOMPARE(raw.value(QStringLiteral("Count")), double(w.counts.at(n)));
            QCOMPARE(well.dilutionFactor(analytes.at(n)), dilution);
        }
        // Where the file ends before the concentrations, expected is still 0 for every sample, the
        // standards included, so this also checks that nothing was put in their place.
        QCOMPARE(well.expectedConcentration(analytes.at(1)), expected);
    }
}

QTEST_MAIN(tst_XPonentCsvReader)
#include "tst_xponentcsvreader.moc"
