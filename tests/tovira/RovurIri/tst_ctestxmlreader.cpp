/*
 * Builds XML test documents from small string helpers, reads them and compares the resulting CTest
 * with what the format asks for. Most tests go through readThreeWays, which reads one document as
 * a compressed file, as text and as plain bytes and returns the results in that order, so a check
 * can loop over the three. The others call a byte array reader or the factory directly. Expected
 * values come from fixed tables, from the compressed way as reference, from the C locale, or from
 * replaying the same random steps through the plate manager.
 */
#include "../Shell/AssayFiles.h"
#include "AuditTrailEntry.h"
#include "CAnalytes.h"
#include "CExperimentData.h"
#include "CExperiments.h"
#include "CGroups.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CReplicateData.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "CraftedInstrumentFiles.h"
#include "QAuditTrail.h"
#include "RawDataFileGenerator.h"
#include "RovurIriFactory.h"
#include "RovurIriLimits.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace RovurIriLimits;

namespace {

// The XML declaration is 21 bytes long, and the document type row cuts it off with mid(21); a
// change of the declaration has to be made there too.
QByteArray document(const QByteArray& inside)
{
    return "<?xml version=\"1.0\"?><test>" + inside + "</test>";
}

// Reserves the full length first, since callers ask for thousands of repeats, such as one header
// entry more than the bound of 10000.
QByteArray repeated(const QByteArray& unit, int times)
{
    QByteArray out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// The index wraps at maxPlateWells, so index 384 gives the name of index 0 again. A list one
// longer than a plate therefore repeats a location, and the bounds tested with it have to count
// the elements listed, not the distinct wells.
QByteArray wellName(int index)
{
    return CraftedInstrumentFiles::wellName384(index % maxPlateWells);
}

// The size comes before the content, as fields take effect in the order they stand: with 384 set
// first, the names that wellName gives lie on the plate.
QByteArray plateWith(const QByteArray& inside)
{
    return "<plates><plate><size>384</size>" + inside + "</plate></plates>";
}

// The given fields follow the location in each well, since the location says which well the fields
// belong to. With count 1 the one well is A1, which the tests read back by that name.
QByteArray wells(int count, const QByteArray& fields = QByteArray())
{
    QByteArray out = "<wells>";
    for (int w = 0; w < count; ++w)
        out += "<well><location>" + wellName(w) + "</location>" + fields + "</well>";
    return out + "</wells>";
}

// Each group has a name of its own and lists a single well, so the number of groups and the number
// of listed wells rise together: groups(384) reaches both bounds of a plate at once.
QByteArray groups(int count)
{
    QByteArray out = "<groups>";
    for (int g = 0; g < count; ++g)
        out += "<group><name>G" + QByteArray::number(g) + "</name><type>Unknown</type><locations><l>"
            + wellName(g) + "</l></locations></group>";
    return out + "</groups>";
}

// Puts the locations into one group, so that the bound on listed wells is reached while the number
// of groups stays at one.
QByteArray locations(int count)
{
    QByteArray out = "<groups><group><name>G</name><type>Unknown</type><locations>";
    for (int l = 0; l < count; ++l)
        out += "<l>" + wellName(l) + "</l>";
    return out + "</locations></group></groups>";
}

// Named values V<first> on.
QByteArray rawValues(int count, int first = 0)
{
    QByteArray out = "<rawSignalValues>";
    for (int v = first; v < first + count; ++v)
        out += "<v><n>V" + QByteArray::number(v) + "</n><x>" + QByteArray::number(v) + "</x></v>";
    return out + "</rawSignalValues>";
}

// Each curve gets the same list of names, so the document holds curves * sampleGroupsEach pairs:
// standards(2, 3) names three groups but makes six pairs.
QByteArray standards(int curves, int sampleGroupsEach)
{
    QByteArray names;
    for (int g = 0; g < sampleGroupsEach; ++g)
        names += "<g>G" + QByteArray::number(g) + "</g>";
    QByteArray out = "<standards>";
    for (int c = 0; c < curves; ++c)
        out += "<s><groupName>S" + QByteArray::number(c) + "</groupName><sampleGroups>" + names
            + "</sampleGroups></s>";
    return out + "</standards>";
}

QByteArray experiment(const QByteArray& inside)
{
    return "<experiments><experiment>" + inside + "</experiment></experiments>";
}

QByteArray auditTrail(int entries)
{
    return "<auditTrail>" + repeated("<auditTrailEntry><user>u</user></auditTrailEntry>", entries)
        + "</auditTrail>";
}

// Audit entries whose "after" texts hold the given characters in all, a text at most maxTextChars.
QByteArray longAfters(qint64 characters)
{
    // Splits the characters over as many entries as the bound on a single text needs. With a count
    // of 2 * maxTextChars + 1 it writes two full texts and a third of one character, so the bound
    // on one text is not the one that is passed. A count of 0 gives an empty trail.
    QByteArray out = "<auditTrail>";
    while (characters > 0) {
        const qint64 text = std::min<qint64>(characters, maxTextChars);
        out += "<auditTrailEntry><after>" + QByteArray(text, 'a') + "</after></auditTrailEntry>";
        characters -= text;
    }
    return out + "</auditTrail>";
}

// Unknown elements nested so that the deepest stands at the given depth, "test" being the first.
QByteArray nested(int depth)
{
    // The test element that document() adds is level 1, so depth 8 takes seven nested elements
    // here.
    return repeated("<u>", depth - 1) + repeated("</u>", depth - 1);
}

// A document of exactly the given size: blanks fill the test element.
QByteArray sized(qsizetype bytes)
{
    // The empty document takes 34 bytes: 21 for the declaration, 6 and 7 for the root's tags. The
    // rest is filled with blanks, so sized(100) holds 66 of them. The size asked for has to be at
    // least that of the frame.
    const QByteArray frame = document(QByteArray());
    return document(QByteArray(bytes - frame.size(), ' '));
}

// Adds one analyte before the read, since the tests look up per-analyte values under
// analytes()->idAt(0).
QSharedPointer<CTest> newTest()
{
    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
    test->analytes()->add(QStringLiteral("Analyte 1"));
    return test;
}

// A document read the three ways one comes in: a compressed file (through the factory the main
// window uses), the template line of a raw data file and plain bytes. Each gives its test, or null
// with the message.
struct ThreeWays
{
    // In the order compressed file, text, plain bytes; null where the read failed.
    QList<QSharedPointer<CTest>> tests;
    // One for each entry of tests, at the same index, and empty where nothing was refused.
    QStringList messages;
};

// Reads one document by each way into a test of its own. If the file cannot be written, both lists
// come back empty, which is why callers first check that there are three results before they index
// them.
ThreeWays readThreeWays(const QByteArray& xml, const QString& folder)
{
    ThreeWays out;
    const QString file = folder + QStringLiteral("/doc.ozr");
    if (!InstrumentFiles::writeFile(file, qCompress(xml)))
        return out;
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(file));
    out.tests << factory.test();
    out.messages << factory.message();
    for (const bool asText : { true, false }) {
        // A read fills the test it is given, so the second and third way need fresh ones to stay
        // independent of each other.
        QSharedPointer<CTest> test = newTest();
        std::unique_ptr<CTestXmlReader> reader;
        if (asText)
            reader = std::make_unique<CTestXmlStringReader>(QString::fromUtf8(xml));
        else
            reader = std::make_unique<CTestXmlByteArrayReader>(xml, true);
        const bool read = reader->read(*test);
        // A failed read may leave a partly filled test behind; it is dropped here, so that a
        // failure looks the same as the null test the factory gives.
        out.tests << (read ? test : QSharedPointer<CTest>());
        // The readers give the bare reason, the factory a whole sentence. Wrapping the reason in
        // that sentence lets one expected text serve the three ways. A read that fails without a
        // refusal leaves a null test with an empty message.
        out.messages << (reader->refusalText().isEmpty()
                ? QString()
                : QStringLiteral("This file was not opened: %1.").arg(reader->refusalText()));
    }
    return out;
}

} // namespace

// The instrument's XML test document held to the format's bounds: each bound lets the most a
// document may hold through and refuses one step more, by the three ways a document comes in; the
// documents a lab opens (many plates, a long audit trail, long texts, large replicate sets, a curve
// reading many groups, a field given twice) open, and their content is read as the format says.
class tst_CTestXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void boundsAtTheirEdge_data();
    void boundsAtTheirEdge();
    void runsALabOpens_data();
    void runsALabOpens();
    void largestShapesOpen_data();
    void largestShapesOpen();
    void laterFieldStands_data();
    void laterFieldStands();
    void sameAsThroughTheManagers_data();
    void sameAsThroughTheManagers();
    void numbersAsTheCLocaleReadsThem_data();
    void numbersAsTheCLocaleReadsThem();
    void markupThatIsNotATag();
    void documentBoundFollowsContent();
    void longRunPastItsBound();
    void fileBoundIsZlibsBound();
    void blockCutShort();
    void rawDataTemplatePastABound();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_CTestXmlReader::boundsAtTheirEdge_data()
{
    QTest::addColumn<QByteArray>("atBound");
    QTest::addColumn<QByteArray>("pastBound");
    QTest::addColumn<QString>("reason");

    // Wraps both halves in the root element, so a row states just the part of the document that
    // its bound concerns. Rows that need control over the whole document call newRow themselves.
    auto row = [](const char* name, const QByteArray& atBound, const QByteArray& pastBound,
                   const QString& reason) {
        QTest::newRow(name) << document(atBound) << document(pastBound) << reason;
    };
    // Builds an element around a text of exact length; x needs no escaping, so characters and
    // bytes are the same number here.
    auto text = [](const char* element, int characters) {
        return "<" + QByteArray(element) + ">" + QByteArray(characters, 'x') + "</" + element + ">";
    };
    row("a text", text("description", maxTextChars), text("description", maxTextChars + 1),
        QStringLiteral("its element \"description\" holds more than %1 characters").arg(maxTextChars));
    // The one character more either lengthens the last text or starts another entry. Both keep
    // each single text within maxTextChars, so the reason has to be the sum.
    row("texts in all", longAfters(maxKeptTextChars), longAfters(maxKeptTextChars + 1),
        QStringLiteral("its texts hold more than %1 characters in all").arg(maxKeptTextChars));
    // One level more than the bound is enough to be refused, however little the document holds
    // besides.
    row("nesting", nested(maxDocumentDepth), nested(maxDocumentDepth + 1),
        QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth));
    // The end tag "</name>" is the longest: a slash and the brackets around the name.
    row("tag", "<" + QByteArray(maxTagBytes - 2, 'u') + "/>", "<" + QByteArray(maxTagBytes - 1, 'u') + "/>",
        QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes));
    row("wells of a plate", plateWith(wells(maxPlateWells)), plateWith(wells(maxPlateWells + 1)),
        QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells));
    // 200 and 184 wells make 384, 200 and 185 make 385. The count has to run on over both wells
    // elements of a plate; started anew for each, it would let the second document through.
    row("wells in two wells elements", plateWith(wells(200) + wells(maxPlateWells - 200)),
        plateWith(wells(200) + wells(maxPlateWells - 199)),
        QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells));
    // The location past the bound repeats the first well's name, so a count of distinct wells
    // would miss it.
    row("locations of groups", plateWith(locations(maxPlateWells)), plateWith(locations(maxPlateWells + 1)),
        QStringLiteral("the groups of a plate list more than %1 wells").arg(maxPlateWells));
    // The group too many lists no well. With a location in it, the bound on listed wells would be
    // passed as well and could give the reason first.
    row("groups of a plate", plateWith(groups(maxPlateWells)),
        plateWith(groups(maxPlateWells) + "<groups><group><name>Empty</name></group></groups>"),
        QStringLiteral("a plate holds more than %1 groups").arg(maxPlateWells));
    // The second document splits its values over two elements: V0 up to V(max - 2), then V(max -
    // 1) and V(max). The names are distinct, so one value more than the bound really is held, and
    // the count has to go on from one element to the next.
    row("raw signal values", plateWith(wells(1, rawValues(maxRawSignalValues))),
        plateWith(wells(1, rawValues(maxRawSignalValues - 1) + rawValues(2, maxRawSignalValues - 1))),
        QStringLiteral("a well holds more than %1 raw signal values").arg(maxRawSignalValues));
    // The same entry is repeated, so the bound is on the entries as they stand and not on
    // different keys.
    row("header entries",
        "<testInfo>" + repeated("<headerEntry>SerialNumber: 1</headerEntry>", maxHeaderEntries)
            + "</testInfo>",
        "<testInfo>" + repeated("<headerEntry>SerialNumber: 1</headerEntry>", maxHeaderEntries + 1)
            + "</testInfo>",
        QStringLiteral("its test information holds more than %1 header entries").arg(maxHeaderEntries));
    // The plate too many stands in a second plates element, which shows that the bound is for the
    // document and not for one element.
    row("plates", "<plates>" + repeated("<plate/>", maxDocumentPlates) + "</plates>",
        "<plates>" + repeated("<plate/>", maxDocumentPlates) + "</plates><plates><plate/></plates>",
        QStringLiteral("it holds more than %1 plates").arg(maxDocumentPlates));
    row("experiments", "<experiments>" + repeated("<experiment/>", maxExperiments) + "</experiments>",
        "<experiments>" + repeated("<experiment/>", maxExperiments + 1) + "</experiments>",
        QStringLiteral("it holds more than %1 experiments").arg(maxExperiments));
    // The curve too many belongs to a second experiment, so the count has to run over the
    // experiments together.
    row("curves", experiment("<standards>" + repeated("<s/>", maxCurves) + "</standards>"),
        experiment("<standards>" + repeated("<s/>", maxCurves) + "</standards>")
            + experiment("<standards><s/></standards>"),
        QStringLiteral("its experiments hold more than %1 standard curves").arg(maxCurves));
    // The first document pairs one curve with as many groups as the bound allows. The experiment's
    // own sampleGroups are offered to its curves too, so a single further name there makes one
    // more pair with the one curve.
    row("sample group pairs", experiment(standards(1, maxSampleGroupPairs)),
        experiment(standards(1, maxSampleGroupPairs) + "<sampleGroups><g>More</g></sampleGroups>"),
        QStringLiteral("its curves are paired with more than %1 sample groups in all")
            .arg(maxSampleGroupPairs));
    // Both trails are made of short entries, so the number of entries is reached long before their
    // texts matter.
    row("audit trail", auditTrail(maxAuditEntries), auditTrail(maxAuditEntries + 1),
        QStringLiteral("its audit trail holds more than %1 entries").arg(maxAuditEntries));

    // Whole documents rather than parts of one: blanks beyond the room a document has besides what its
    // content earns.
    QTest::newRow("document bytes")
        << sized(DocumentLayout::room) << sized(DocumentLayout::room + 100)
        << QStringLiteral("its document passes %1 bytes, ").arg(DocumentLayout::room + 100);
    // The second document puts the document type between the declaration and the root, where XML
    // wants it: mid(21) drops the declaration that document() wrote, as one already stands in
    // front. The rest is the same as in the first, so the document type alone makes the
    // difference.
    QTest::newRow("document type") << document("<description>d</description>")
                                   << "<?xml version=\"1.0\"?><!DOCTYPE test []>"
            + document("<description>d</description>").mid(21)
                                   << QStringLiteral("it declares a document type");
}

// Reads both documents of a row the three ways. The reason is compared with startsWith, because
// some refusals go on with figures after it, as the one for the document's bytes does.
void tst_CTestXmlReader::boundsAtTheirEdge()
{
    QFETCH(QByteArray, atBound);
    QFETCH(QByteArray, pastBound);
    QFETCH(QString, reason);

    const ThreeWays at = readThreeWays(atBound, m_dir.path());
    QCOMPARE(at.tests.size(), 3);
    for (int way = 0; way < 3; ++way) {
        QVERIFY2(at.tests.at(way), qPrintable(QString::number(way) + at.messages.at(way)));
        QVERIFY(at.messages.at(way).isEmpty());
    }
    const ThreeWays past = readThreeWays(pastBound, m_dir.path());
    QCOMPARE(past.tests.size(), 3);
    for (int way = 0; way < 3; ++way) {
        QVERIFY(!past.tests.at(way));
        QVERIFY2(past.messages.at(way).startsWith(QStringLiteral("This file was not opened: ") + reason),
            qPrintable(QString::number(way) + past.messages.at(way)));
    }
}

void tst_CTestXmlReader::runsALabOpens_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("plates");
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<int>("auditEntries");
    QTest::addColumn<int>("lastAfterChars");
    QTest::addColumn<int>("replicateSet");
    QTest::addColumn<int>("curveGroups");
    QTest::addColumn<QString>("description");

    using InstrumentFiles::RunShape;
    // Takes the expected values from the run's own shape, so that a row cannot contradict its
    // document. Of several descriptions the last is expected; constLast needs the list to hold at
    // least one.
    const auto row = [](const char* name, const RunShape& run, int replicateSet, int curveGroups) {
        QTest::newRow(name) << InstrumentFiles::runDocument(run) << run.plates << run.analysed
                            << run.auditEntries << run.lastAfterChars << replicateSet << curveGroups
                            << run.descriptions.constLast();
    };
    // Two columns of 16 rows hold the standards, which leaves 384 - 32 = 352 wells. In duplicate
    // these make 176 samples, the number of groups the first curve is expected to read.
    row("3 fully analysed 384-well plates", { 3, 2, true }, 2, 176);
    row("20 fully analysed 384-well plates", { 20, 2, true }, 2, 176);
    // 5150 entries at 6100 seconds apart span about 363 days, the times runsALabOpens computes.
    row("a year of audit trail beside one plate", { 1, 2, true, false, 5150 }, 2, 176);
    row("an audit entry whose after holds 5,000 characters", { 1, 2, false, false, 3, 5000 }, 2, 176);
    // With one sample in the 352 wells outside the standards, the replicate set has 352 wells and
    // the curve reads a single group.
    row("a uniformity plate: one sample in all 352 unknown wells", { 1, 352, true }, 352, 1);
    // One curve reads the samples of the three plates together: 3 * 176 = 528 groups. In the other
    // rows with several plates a curve reads those of one plate.
    row("3 plates whose one curve reads 528 sample groups", { 3, 2, false, true }, 2, 528);
    row("the description given twice", { 1, 2, false, false, 0, 0, { "first", "second" } }, 2, 176);
}

void tst_CTestXmlReader::runsALabOpens()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, plates);
    QFETCH(bool, analysed);
    QFETCH(int, auditEntries);
    QFETCH(int, lastAfterChars);
    QFETCH(int, replicateSet);
    QFETCH(int, curveGroups);
    QFETCH(QString, description);

    const ThreeWays read = readThreeWays(xml, m_dir.path());
    QCOMPARE(read.tests.size(), 3);
    for (int way = 0; way < 3; ++way) {
        const QSharedPointer<CTest> test = read.tests.at(way);
        QVERIFY2(test, qPrintable(QString::number(way) + read.messages.at(way)));
        // Ids belong to the test they come from, so the analyte is looked up anew for each way.
        const int analyte = test->analytes()->idAt(0);
        QCOMPARE(test->description(), description);
        QCOMPARE(test->plates()->count(), plates);
        for (int p = 0; p < plates; ++p) {
            const CPlateData* plate = test->plates()->at(p);
            QCOMPARE(plate->name(), QStringLiteral("Plate %1").arg(p + 1));
            QCOMPARE(plate->wellCount(), 384);
            // The standards in duplicate down columns 1 and 2, the samples over the other wells.
            QCOMPARE(plate->well(CWellLocation(QStringLiteral("B2"))).replicateGroup(), 2);
            // replicateWells leaves out the well it is asked about, so for B2 the duplicate B1
            // alone remains. The comparison of set sizes below adds one for the same reason.
            QCOMPARE(plate->replicateWells(CWellLocation(QStringLiteral("B2"))),
                QList<CWellLocation> { CWellLocation(QStringLiteral("B1")) });
            // A3 is the first well beyond the two standard columns, and so the first well of the
            // first sample.
            const CWellLocation firstSample(QStringLiteral("A3"));
            const CWellData sample = plate->well(firstSample);
            QCOMPARE(sample.sampleId(), InstrumentFiles::unknownGroupName(p, 0));
            QCOMPARE(sample.group().name(), InstrumentFiles::unknownGroupName(p, 0));
            QCOMPARE(sample.group().type(), int(CGroupData::Unknown));
            const QList<CWellLocation> set = plate->replicateWells(firstSample);
            QCOMPARE(set.size() + 1, replicateSet);
            // Sample id and group have to agree over the whole set, not just in the well that was
            // asked for; with 352 replicates this goes through 351 further wells.
            for (const CWellLocation& well : set) {
                QCOMPARE(plate->well(well).sampleId(), sample.sampleId());
                QCOMPARE(plate->well(well).group().name(), sample.group().name());
            }
            // Goes over each well of the plate, standards included: an analysed well has 19 raw
            // values and run status 1, one that was not analysed has none and status 0.
            for (const CWellLocation& well : plate->wellLocations()) {
                const CWellData data = plate->well(well);
                QCOMPARE(data.runStatus(), analysed ? 1 : 0);
                QCOMPARE(data.rawSignalValues(analyte).size(), analysed ? 19 : 0);
                // The response is kept in two places, as a field and as the raw value named
                // Response, and the two have to agree.
                if (analysed)
                    QCOMPARE(data.rawSignalValues(analyte).value(QStringLiteral("Response")),
                        data.response(analyte));
            }
        }
        QCOMPARE(test->auditTrail()->count(), auditEntries);
        if (auditEntries > 0) {
            const AuditTrailEntry last = test->auditTrail()->entries().constLast();
            // Where the row sets no length, the last text is as long as the entry count written in
            // digits: 5150 entries give 4 characters.
            QCOMPARE(last.after().toString().size(),
                lastAfterChars > 0 ? lastAfterChars : QString::number(auditEntries).size());
            // The first entry is at 08:00 on 2 January 2025, one hour ahead of UTC, and each later
            // one follows 6100 seconds after. With 3 entries the last is 12200 seconds on, at
            // 11:23:20.
            QCOMPARE(last.time(),
                QDateTime(QDate(2025, 1, 2), QTime(8, 0), Qt::OffsetFromUTC, 3600)
                    .addSecs(qint64(auditEntries - 1) * 6100));
        }
        const CExperimentData* experiment = test->experiments()->at(0);
        QCOMPARE(experiment->sampleGroups(0).size(), curveGroups);
        // The groups keep the order of the document, so the first sample of the first plate comes
        // first, and its colour is that of the Unknown type.
        QCOMPARE(experiment->sampleGroups(0).constFirst(), InstrumentFiles::unknownGroupName(0, 0));
        QCOMPARE(
            experiment->sampleGroupColors(0).constFirst(), CGroupData::colorForType(CGroupData::Unknown));
        QCOMPARE(test->headerEntries().size(), 6);
    }
}

void tst_CTestXmlReader::largestShapesOpen_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("plates");
    QTest::addColumn<int>("wellsPerPlate");

    QTest::newRow("fullest 96-well plate") << CraftedInstrumentFiles::fullestPlateXml(96) << 1 << 96;
    QTest::newRow("fullest 384-well plate") << CraftedInstrumentFiles::fullestPlateXml(384) << 1 << 384;
    // instrumentDocument gives a compressed block, while readThreeWays takes plain XML and
    // compresses it itself; hence the qUncompress here and in the next row.
    QTest::newRow("20 assay plates of 384 wells")
        << qUncompress(AssayFiles::instrumentDocument(20, 384, true)) << 20 << 384;
    QTest::newRow("200 assay templates of 96 wells")
        << qUncompress(AssayFiles::instrumentDocument(maxDocumentPlates, 96, false)) << maxDocumentPlates
        << 96;
    // The names P1 to P20 differ, as a name that another plate holds is not taken over.
    QList<InstrumentFiles::PlateSpec> standardPlates;
    for (int p = 0; p < 20; ++p)
        standardPlates << InstrumentFiles::standardPlate(QStringLiteral("P%1").arg(p + 1), 384, true);
    QTest::newRow("20 standard plates of 384 wells")
        << InstrumentFiles::documentXml(standardPlates, { QStringLiteral("SerialNumber: 7") }, 7, true) << 20
        << 384;
}

// Each shape reads the same by all three ways in; the compressed one is the reference.
void tst_CTestXmlReader::largestShapesOpen()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, plates);
    QFETCH(int, wellsPerPlate);

    const ThreeWays read = readThreeWays(xml, m_dir.path());
    QCOMPARE(read.tests.size(), 3);
    // The way through the factory is the yardstick. Its plate count and last plate are checked
    // against the row first, since two equally empty results would otherwise pass as the same.
    const QSharedPointer<CTest> reference = read.tests.at(0);
    QVERIFY2(reference, qPrintable(read.messages.at(0)));
    QCOMPARE(reference->plates()->count(), plates);
    QCOMPARE(reference->plates()->at(plates - 1)->wellCount(), wellsPerPlate);
    // The analyte's id may differ from test to test, so each side of a comparison uses its own.
    const int referenceAnalyte = reference->analytes()->idAt(0);
    for (int way = 1; way < 3; ++way) {
        const QSharedPointer<CTest> test = read.tests.at(way);
        QVERIFY2(test, qPrintable(read.messages.at(way)));
        const int analyte = test->analytes()->idAt(0);
        QCOMPARE(test->plates()->count(), plates);
        QCOMPARE(test->experiments()->count(), reference->experiments()->count());
        QCOMPARE(test->headerEntries(), reference->headerEntries());
        for (int p = 0; p < plates; ++p) {
            const CPlateData* plate = test->plates()->at(p);
            const CPlateData* expected = reference->plates()->at(p);
            QCOMPARE(plate->name(), expected->name());
            // Goes by well index and compares the sample, its group, the response and the raw
            // values, so a well that is shifted or left out in one way shows at its place.
            for (int w = 0; w < wellsPerPlate; ++w) {
                const CWellData well = plate->wellAt(w);
                const CWellData same = expected->wellAt(w);
                QCOMPARE(well.sampleId(), same.sampleId());
                QCOMPARE(well.group().name(), same.group().name());
                QCOMPARE(well.response(analyte), same.response(referenceAnalyte));
                QCOMPARE(well.rawSignalValues(analyte), same.rawSignalValues(referenceAnalyte));
            }
        }
        const CExperimentData* experiment = test->experiments()->at(0);
        QCOMPARE(experiment->curveCount(), reference->experiments()->at(0)->curveCount());
        // The lists are compared with their order and their colours, as a group's place and colour
        // belong together.
        for (int c = 0; c < experiment->curveCount(); ++c) {
            QCOMPARE(experiment->sampleGroups(c), reference->experiments()->at(0)->sampleGroups(c));
            QCOMPARE(experiment->sampleGroupColors(c), reference->experiments()->at(0)->sampleGroupColors(c));
        }
    }
}

// Children are read by name: of two alike the later stands, each where it stands.
void tst_CTestXmlReader::laterFieldStands_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("description") << document("<description>a</description><description>b</description>")
                                 << "description"
                                 << "b";
    QTest::newRow("plate name") << document(plateWith("<name>A</name><name>B</name>")) << "plate name"
                                << "B";
    // The exception to the rule of the later field: plate names are unique, the first plate holds
    // A, so the second plate's later name A is not taken and B remains.
    QTest::newRow("plate name taken, then free") << document(
        "<plates><plate><name>A</name></plate><plate><name>B</name><name>A</name></plate></plates>")
                                                 << "second plate name"
                                                 << "B";
    QTest::newRow("plate name given back")
        << document("<plates><plate><name>A</name><name>Plate 1</name></plate></plates>") << "plate name"
        << "Plate 1";
    QTest::newRow("sample id") << document(
        plateWith(wells(1, "<sampleID>a</sampleID><sampleID>b</sampleID>")))
                               << "A1 sample id"
                               << "b";
    // A2 is put in set 3 first, then A1 joins it. Values given to A1 from then on reach A2 as
    // well: first 5, then 7, which stands.
    QTest::newRow("concentration spreads twice") << document(
        plateWith("<wells><well><location>A2</location><replicateGroup>3</replicateGroup></well>"
                  "<well><location>A1</location><replicateGroup>3</replicateGroup><concentration>5"
                  "</concentration><concentration>7</concentration></well></wells>"))
                                                 << "A2 concentration"
                                                 << "7";
    // The order of fields matters for a set. The sample id x is given to A1 before it joins set 3
    // and does not reach A2; the dilution 4 is given after and does. The expected text is
    // therefore an empty id, a blank and 4.
    QTest::newRow("a value before and after the well joins a set")
        << document(plateWith("<wells><well><location>A2</location><replicateGroup>3</replicateGroup></well>"
                              "<well><location>A1</location><sampleID>x</sampleID><replicateGroup>3"
                              "</replicateGroup><dilution>4</dilution></well></wells>"))
        << "A2 sample id and dilution"
        << " 4";
    // Reading the response clears the outlier mark set before it. The reason given afterwards
    // outlives the switch to false and back to true, so the well ends as an outlier with reason r.
    QTest::newRow("outlier before and after the response") << document(plateWith(wells(1,
        "<outlier>true</outlier><detectedEvents>3</detectedEvents>"
        "<outlierReason>r</outlierReason><outlier>false</outlier>"
        "<outlier>true</outlier>"))) << "A1 outlier and reason"
                                                           << "true r";
    // Here nothing follows the response, so both the mark and the reason are gone and the expected
    // text ends in a blank.
    QTest::newRow("outlier before the response only") << document(plateWith(wells(1,
        "<outlier>true</outlier><outlierReason>r</outlierReason>"
        "<detectedEvents>3</detectedEvents>"))) << "A1 outlier and reason"
                                                      << "false ";
    QTest::newRow("size 96, then 384") << document(plateWith("<size>96</size><size>384</size>")) << "wells"
                                       << "384";
    // A curve's own list is replaced as a whole by a later one: a does not remain beside b and c.
    // The experiment's list in the next row behaves differently.
    QTest::newRow("a standard's sample groups")
        << document(experiment("<standards><s><groupName>S</groupName><sampleGroups><g>a</g></sampleGroups>"
                               "<sampleGroups><g>b</g><g>c</g></sampleGroups></s></standards>"))
        << "sample groups"
        << "b c";
    // The experiment's lists add up instead of replacing each other, and a name the curve already
    // has is not added twice: a, then b and a, give a b.
    QTest::newRow("an experiment's sample groups, each offered")
        << document(experiment("<standards><s/></standards><sampleGroups><g>a</g></sampleGroups>"
                               "<sampleGroups><g>b</g><g>a</g></sampleGroups>"))
        << "sample groups"
        << "a b";
    // The later testInfo replaces the header entries, leaving one line, and sets the serial number
    // to 2. The description read from the first one is kept, since the second does not mention it.
    QTest::newRow("test information")
        << document("<testInfo><headerEntry>SerialNumber: 1</headerEntry><headerEntry>Description: "
                    "d</headerEntry></testInfo>"
                    "<testInfo><headerEntry>SerialNumber: 2</headerEntry></testInfo>")
        << "serial, description and header"
        << "2 d SerialNumber: 2";
    // A noise field and a raw value named Noise write to the same place, so the field's 2 replaces
    // the 1 before it. Of the two SNR values within one element the later 4 stands.
    QTest::newRow("raw value in two blocks and a field") << document(plateWith(wells(1,
        "<rawSignalValues><v><n>Noise</n><x>1</x></v></rawSignalValues>"
        "<noise>2</noise><rawSignalValues><v><n>SNR</n><x>3</x></v>"
        "<v><n>SNR</n><x>4</x></v></rawSignalValues>"))) << "A1 raw values"
                                                         << "Noise=2 SNR=4";
}

// Each row names the field to look at, and the chain below turns it into one string. A new row
// needs a branch here: without one the string stays empty and the comparison fails against any
// expected text that is not empty.
void tst_CTestXmlReader::laterFieldStands()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    const ThreeWays read = readThreeWays(xml, m_dir.path());
    QCOMPARE(read.tests.size(), 3);
    for (int way = 0; way < 3; ++way) {
        const QSharedPointer<CTest> test = read.tests.at(way);
        QVERIFY2(test, qPrintable(read.messages.at(way)));
        const int analyte = test->analytes()->idAt(0);
        // Some documents hold no plate. The wells are then default ones, and the branches that use
        // the plate may be named just by rows whose document has one.
        const CPlateData* plate = test->plates()->count() > 0 ? test->plates()->at(0) : nullptr;
        const CWellData a1 = plate ? plate->well(CWellLocation(QStringLiteral("A1"))) : CWellData();
        const CWellData a2 = plate ? plate->well(CWellLocation(QStringLiteral("A2"))) : CWellData();
        QString actual;
        if (field == QLatin1String("description")) {
            actual = test->description();
        } else if (field == QLatin1String("plate name")) {
            actual = plate->name();
        } else if (field == QLatin1String("second plate name")) {
            actual = test->plates()->at(1)->name();
        } else if (field == QLatin1String("A1 sample id")) {
            actual = a1.sampleId();
        } else if (field == QLatin1String("A2 concentration")) {
            actual = QString::number(a2.expectedConcentration(analyte));
        } else if (field == QLatin1String("A2 sample id and dilution")) {
            actual = a2.sampleId() + QLatin1Char(' ') + QString::number(a2.dilutionFactor(analyte));
        } else if (field == QLatin1String("A1 outlier and reason")) {
            actual
                = QString::fromLatin1(a1.isOutlier(analyte) ? "true " : "false ") + a1.outlierReason(analyte);
        } else if (field == QLatin1String("wells")) {
            actual = QString::number(plate->wellCount());
        } else if (field == QLatin1String("sample groups")) {
            actual = test->experiments()->at(0)->sampleGroups(0).join(QLatin1Char(' '));
        } else if (field == QLatin1String("serial, description and header")) {
            actual = test->instrumentSerialNumber() + QLatin1Char(' ') + test->description()
                + QLatin1Char(' ') + test->headerEntries().join(QLatin1Char('|'));
        } else if (field == QLatin1String("A1 raw values")) {
            const QMap<QString, double> raw = a1.rawSignalValues(analyte);
            QStringList pairs;
            // QMap goes through its keys in ascending order, so Noise comes before SNR whatever
            // order the document has.
            for (auto it = raw.cbegin(); it != raw.cend(); ++it)
                pairs << it.key() + QLatin1Char('=') + QString::number(it.value());
            actual = pairs.join(QLatin1Char(' '));
        }
        QCOMPARE(actual, expected);
    }
}

namespace {

// A document of random plates, groups and wells, and the same read as the format describes it, one
// element after another through the plate manager (whose setters give a value to every well of a
// replicate set there and then): the reader's result must be the manager's.
struct RandomPlates
{
    QByteArray xml;
    // Carries out the steps recorded for the XML, in the same order, on the test it is given.
    std::function<void(CTest&)> throughTheManagers;
};

// Writes the XML and, beside each element, records the call on the plate manager that means the
// same. The two have to stay in step: an element added to one side needs its counterpart on the
// other. The seed fixes the document, so a further draw anywhere changes what the seeds after that
// point stand for.
RandomPlates randomPlates(quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates>";
    QList<std::function<void(CTest&)>> steps;
    const int plates = 1 + random.bounded(2);
    // Few names, one of them empty, so that groups of the same name come back with other wells and
    // other types.
    const QStringList groupNames { "G1", "G2", "G3", "Unknown Group 1", QString() };
    const QStringList types { "Standard Curve", "Control", "Unknown", "Blank" };
    // The place in this array is the number drawn further down, which also picks the text and the
    // case of the switch. The three have to be changed together.
    static const char* fields[] = { "sampleID", "replicateGroup", "concentration", "dilution",
        "detectedEvents", "outlier", "outlierReason", "noise", "runStatus" };
    for (int p = 0; p < plates; ++p) {
        xml += "<plate>";
        steps << [](CTest& test) { test.plates()->addDefault(); };
        // The id is looked up when a step runs, since the plate is not there yet when the step is
        // recorded.
        const auto plateId = [p](CTest& test) { return test.plates()->idAt(p); };
        // Follows the size elements as they are written, so that the wells drawn later lie on the
        // plate as it then is.
        int size = 384;
        // Mostly a few wells, so that values meet in their sets and groups.
        const auto wellOnPlate = [&random, &size]() {
            const int rows = size == 384 ? 16 : 8;
            const int columns = size == 384 ? 24 : 12;
            // One draw in four goes anywhere on the plate.
            if (random.bounded(4) == 0)
                return CWellLocation(random.bounded(rows), random.bounded(columns));
            // The others meet in six wells: the first or last row, and the first, middle or last
            // column. With 24 columns that is 0, 23 / 2 = 11 or 23, with 12 columns 0, 5 or 11.
            return CWellLocation(random.bounded(2) * (rows - 1), random.bounded(3) * (columns - 1) / 2);
        };
        // A plate gets 3 to 10 items. Of ten, two on average are size changes, two are groups and
        // six are wells, mixed in any order.
        for (int item = 3 + random.bounded(8); item > 0; --item) {
            const int kind = random.bounded(10);
            if (kind < 2) {
                // The size can change between other items, so that values already given to wells
                // have to come through the change as they do with the manager.
                size = random.bounded(2) ? 384 : 96;
                xml += "<size>" + QByteArray::number(size) + "</size>";
                const int code = size == 384 ? CPlateData::Plate384 : CPlateData::Plate96;
                steps << [plateId, code](CTest& test) { test.plates()->setPlateSize(plateId(test), code); };
            } else if (kind < 4) {
                xml += "<groups>";
                for (int g = 1 + random.bounded(2); g > 0; --g) {
                    const QString name = groupNames.at(random.bounded(int(groupNames.size())));
                    const int type = random.bounded(int(types.size()));
                    QList<CWellLocation> wells;
                    xml += "<group><name>" + name.toUtf8() + "</name><type>" + types.at(type).toUtf8()
                        + "</type><locations>";
                    // Counts down to and including 0, so a group lists one to four wells, and the
                    // same well may come twice.
                    for (int l = random.bounded(4); l >= 0; --l) {
                        wells << wellOnPlate();
                        xml += "<l>" + wells.constLast().toString().toUtf8() + "</l>";
                    }
                    xml += "</locations></group>";
                    // Has to follow the order of the names in types, which are what the document
                    // holds.
                    const int code = type == 0 ? CGroupData::Standard
                        : type == 1            ? CGroupData::Control
                        : type == 2            ? CGroupData::Unknown
                                               : CGroupData::Blank;
                    // Captures by value, since the step runs after these loop variables are gone.
                    steps << [plateId, name, code, wells](CTest& test) {
                        const int id = plateId(test);
                        test.plates()->groupWells(id, wells, CGroupData::GroupType(code),
                            CReplicateData(1, 0, 0.0, 1, 1.0, false), name);
                        // A group element in the document states no replicate number, so the wells
                        // are set to replicate group 0 after groupWells has given them its own.
                        // The numbers the well fields write run from 1 to 3.
                        for (const CWellLocation& well : wells)
                            test.plates()->setReplicateGroup(id, well, 0);
                    };
                }
                xml += "</groups>";
            } else {
                xml += "<wells>";
                for (int w = 1 + random.bounded(4); w > 0; --w) {
                    const CWellLocation well = wellOnPlate();
                    xml += "<well><location>" + well.toString().toUtf8() + "</location>";
                    // Up to seven fields, drawn with repeats, so that a field given twice and
                    // fields before and after a well joins a set come up often.
                    for (int f = random.bounded(8); f > 0; --f) {
                        const int field = random.bounded(9);
                        const int value = random.bounded(3);
                        // Sample id and reason get s0 to s2, the outlier false for 0 and true for
                        // 1 and 2, the replicate group 1 to 3, and the rest the drawn 0 to 2.
                        const QString text = field == 0 || field == 6 ? QStringLiteral("s%1").arg(value)
                            : field == 5 ? QString::fromLatin1(value ? "true" : "false")
                            : field == 1 ? QString::number(value + 1)
                                         : QString::number(value);
                        xml += QByteArray("<") + fields[field] + ">" + text.toUtf8() + "</" + fields[field]
                            + ">";
                        steps << [plateId, field, value, text, well](CTest& test) {
                            CPlates* plates = test.plates();
                            const int id = plateId(test);
                            switch (field) {
                            case 0:
                                plates->setSampleId(id, well, text);
                                break;
                            case 1:
                                plates->setReplicateGroup(id, well, value + 1);
                                break;
                            case 2:
                                plates->setExpectedConcentration(id, well, value, -1);
                                break;
                            case 3:
                                plates->setDilutionFactor(id, well, value, -1);
                                break;
                            case 4:
                                // The detectedEvents field means two calls: the response itself
                                // and the raw value of the name Response. The noise field below
                                // sets a raw value and nothing else.
                                plates->setResponse(id, well, value, -1);
                                plates->setRawSignalValue(id, well, QStringLiteral("Response"), value, -1);
                                break;
                            case 5:
                                plates->setOutlier(id, well, value != 0, -1);
                                break;
                            case 6:
                                plates->setOutlierReason(id, well, text, -1);
                                break;
                            case 7:
                                plates->setRawSignalValue(id, well, QStringLiteral("Noise"), value, -1);
                                break;
                            default:
                                plates->setRunStatus(id, well, value);
                                break;
                            }
                        };
                    }
                    xml += "</well>";
                }
                xml += "</wells>";
            }
        }
        xml += "</plate>";
    }
    xml += "</plates></test>";
    // The list of steps is copied into the returned function, so it can be run after randomPlates
    // has returned.
    return { xml, [steps](CTest& test) {
                for (const auto& step : steps)
                    step(test);
            } };
}

// The replicate sets of a plate, each with its wells in order.
QMap<int, QList<CWellLocation>> replicateSets(const CPlateData& plate)
{
    QMap<int, QList<CWellLocation>> sets;
    // The index has one entry per well under its set number; the loop gathers those with the same
    // number into one list.
    const QMultiMap<int, CWellLocation> index = plate.replicateIndex();
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        sets[it.key()].append(it.value());
    // The order of equal keys in a QMultiMap depends on the order they were inserted, which may
    // differ between the two ways to fill a plate. Sorting leaves just the question of which wells
    // belong together.
    for (QList<CWellLocation>& wells : sets)
        std::sort(wells.begin(), wells.end());
    return sets;
}

} // namespace

// The seeds are fixed, so a failure comes back on the next run and the row's name says which
// document it was.
void tst_CTestXmlReader::sameAsThroughTheManagers_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 400; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Fills one test through the manager and another through the reader, and compares them well by
// well. The reference is right by definition here: a difference means that the reader departs from
// what the manager does one step at a time.
void tst_CTestXmlReader::sameAsThroughTheManagers()
{
    QFETCH(quint32, seed);
    const RandomPlates plates = randomPlates(seed);
    const QSharedPointer<CTest> reference = newTest();
    plates.throughTheManagers(*reference);

    const QSharedPointer<CTest> test = newTest();
    CTestXmlByteArrayReader reader(plates.xml, true);
    QVERIFY2(reader.read(*test), qPrintable(reader.errorText()));
    const int analyte = test->analytes()->idAt(0);
    const int referenceAnalyte = reference->analytes()->idAt(0);
    QCOMPARE(test->plates()->count(), reference->plates()->count());
    QStringList registered = test->plates()->groupNames();
    QStringList expectedRegistered = reference->plates()->groupNames();
    // Sorted, because the comparison is about which group names are registered and not about the
    // order in which they were.
    registered.sort();
    expectedRegistered.sort();
    QCOMPARE(registered, expectedRegistered);
    for (int p = 0; p < test->plates()->count(); ++p) {
        const CPlateData* plate = test->plates()->at(p);
        const CPlateData* expected = reference->plates()->at(p);
        QCOMPARE(plate->plateSize(), expected->plateSize());
        // Runs over 16 rows and 24 columns even where the plate has 96 wells, so locations outside
        // the smaller plate are compared too, and not just the ones that show.
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 24; ++column) {
                const CWellLocation location(row, column);
                const CWellData well = plate->well(location);
                const CWellData same = expected->well(location);
                // A failure prints the whole document and the well. This is why the checks use
                // QVERIFY2 with == and not QCOMPARE, which would show the two values but not what
                // led to them.
                const QByteArray where = plates.xml + "\n" + location.toString().toUtf8();
                QVERIFY2(well.sampleId() == same.sampleId(), where.constData());
                QVERIFY2(well.replicateGroup() == same.replicateGroup(), where.constData());
                QVERIFY2(well.group().name() == same.group().name(), where.constData());
                QVERIFY2(well.group().type() == same.group().type(), where.constData());
                QVERIFY2(well.expectedConcentration(analyte) == same.expectedConcentration(referenceAnalyte),
                    where.constData());
                QVERIFY2(
                    well.dilutionFactor(analyte) == same.dilutionFactor(referenceAnalyte), where.constData());
                QVERIFY2(well.response(analyte) == same.response(referenceAnalyte), where.constData());
                QVERIFY2(well.isOutlier(analyte) == same.isOutlier(referenceAnalyte), where.constData());
                QVERIFY2(
                    well.outlierReason(analyte) == same.outlierReason(referenceAnalyte), where.constData());
                QVERIFY2(well.rawSignalValues(analyte) == same.rawSignalValues(referenceAnalyte),
                    where.constData());
                QVERIFY2(well.runStatus() == same.runStatus(), where.constData());
            }
        }
        // Compares the plate's index of sets on its own, beside the replicate number stored in
        // each well, as the two could drift apart.
        QVERIFY2(replicateSets(*plate) == replicateSets(*expected), plates.xml.constData());
    }
}

void tst_CTestXmlReader::numbersAsTheCLocaleReadsThem_data()
{
    QTest::addColumn<QString>("text");
    // Besides plain numbers the list holds signs without digits, exponents cut short, a comma as
    // separator, words, hexadecimal, and values beyond and below the range of a double. The text
    // is the row's name too; the empty one needs a name of its own.
    for (const char* text : { "2", "-2.5", "+1.25", " 3.5 ", "1e3", "1E-3", "-.5", "+.5", "7.", "0.1",
             "1e400", "1,5", "abc", "", "+", "-", "1e", "--1", "+-1", "1.2.3", "nan", "inf", "0x10",
             "12345678901234567890", "-1.2345678901234567e-123", "4.9406564584124654e-324", "00012", "1.e5",
             "1e+3", "1.5e", "1e-400" })
        QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
}

// The reference is the C locale's conversion itself; a number it cannot read, or one too large for
// a double, is 0.
void tst_CTestXmlReader::numbersAsTheCLocaleReadsThem()
{
    QFETCH(QString, text);
    bool ok = false;
    // Blanks around the number are allowed, so they are trimmed first. The check for a finite
    // result also turns nan and inf into 0, which the conversion may accept as numbers.
    double expected = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(expected))
        expected = 0.0;
    const QSharedPointer<CTest> test = newTest();
    CTestXmlByteArrayReader reader(
        document(plateWith(wells(1, "<concentration>" + text.toUtf8() + "</concentration>"))), true);
    QVERIFY(reader.read(*test));
    const double read = test->plates()
                            ->at(0)
                            ->well(CWellLocation(QStringLiteral("A1")))
                            .expectedConcentration(test->analytes()->idAt(0));
    // Expected concentrations are stored as at least 0.
    QCOMPARE(read, std::max(0.0, expected));
    // Reads the same text as a response, which has no lower limit. That way negative numbers are
    // compared too: -2.5 is stored as concentration 0 but as response -2.5.
    CTestXmlByteArrayReader response(
        document(plateWith(wells(1, "<detectedEvents>" + text.toUtf8() + "</detectedEvents>"))), true);
    const QSharedPointer<CTest> second = newTest();
    QVERIFY(response.read(*second));
    QCOMPARE(second->plates()
                 ->at(0)
                 ->well(CWellLocation(QStringLiteral("A1")))
                 .response(second->analytes()->idAt(0)),
        expected);
}

// Comments, CDATA sections and processing instructions hold brackets and quotes that open no tag,
// and a root element may name its schema.
void tst_CTestXmlReader::markupThatIsNotATag()
{
    // The 400 characters make the comment, the instruction and the CDATA section long, with
    // brackets and quotes inside each. The CDATA text has to come out as it stands, while the
    // entities in the plate name are turned into brackets.
    const QByteArray text(400, 't');
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<!-- written <by> \"hand\" "
        + text
        + " -->"
          "<test xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:noNamespaceSchemaLocation=\"templateSchema.xsd\">"
          "<?note "
        + text + " <a> ?><description><![CDATA[<b>\"" + text
        + "\"</b>]]></description>"
          "<plates><plate><name>a &lt;b&gt; \"c\" 'd'</name></plate></plates></test>";
    QVERIFY(InstrumentFiles::writeFile(path("markup.ozt"), qCompress(xml)));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("markup.ozt")));
    const QSharedPointer<CTest> test = factory.test();
    QVERIFY2(test, qPrintable(factory.message()));
    QCOMPARE(test->description(), "<b>\"" + text + "\"</b>");
    QCOMPARE(test->plates()->at(0)->name(), QStringLiteral("a <b> \"c\" 'd'"));
}

// What a document may hold besides its content grows with the content: beside a plate at its fullest,
// blanks that take the document past the fixed room open, and blanks of twice the plate and the room
// do not, the refusal naming what was read.
void tst_CTestXmlReader::documentBoundFollowsContent()
{
    const QByteArray plate = CraftedInstrumentFiles::fullestPlateXml(384);
    // The plate has to be large against the fixed room, or the blanks computed from it below would
    // not take the document past that room.
    QVERIFY(plate.size() > DocumentLayout::room / 4);
    // The blanks go right before the root's end tag, so the plate has been read and counted by the
    // time they come.
    const qsizetype end = plate.lastIndexOf("</test>");
    const auto withBlanks
        = [&](qsizetype blanks) { return plate.left(end) + QByteArray(blanks, ' ') + plate.mid(end); };

    // Together with the plate the document has half the room and one and a half times the plate.
    // The check after it makes sure that this is more than the fixed room, so that it opens thanks
    // to its content.
    const QByteArray beside = withBlanks(DocumentLayout::room / 2 + plate.size() / 2);
    QVERIFY(beside.size() > DocumentLayout::room);
    const ThreeWays opens = readThreeWays(beside, m_dir.path());
    for (int way = 0; way < 3; ++way)
        QVERIFY2(opens.tests.at(way), qPrintable(opens.messages.at(way)));
    // Blanks of the room and twice the plate make a document of the room and three times the
    // plate, more than the plate's content earns.
    const ThreeWays refused
        = readThreeWays(withBlanks(DocumentLayout::room + 2 * plate.size()), m_dir.path());
    for (int way = 0; way < 3; ++way) {
        QVERIFY(!refused.tests.at(way));
        QVERIFY2(
            refused.messages.at(way).contains(QStringLiteral("(1 plates, 384 wells, 0 audit trail entries")),
            qPrintable(refused.messages.at(way)));
    }
}

// A run of text, a comment or an instruction is held whole by the stream reader before it is handed
// on: one past its bound is refused even where the content read before allows the bytes.
void tst_CTestXmlReader::longRunPastItsBound()
{
    // A plate at its fullest earns the document room for the run.
    const QByteArray plate = CraftedInstrumentFiles::fullestPlateXml(384);
    const qsizetype end = plate.lastIndexOf("</test>");
    // The comment and the instruction hold exactly maxRunBytes characters and pass the bound with
    // the markup around them; the plain blanks have none and need one byte more.
    for (const QByteArray& run : { QByteArray("<!--") + QByteArray(maxRunBytes, 'c') + "-->",
             QByteArray(maxRunBytes + 1, ' '), QByteArray("<?p ") + QByteArray(maxRunBytes, 'p') + "?>" }) {
        const ThreeWays read = readThreeWays(plate.left(end) + run + plate.mid(end), m_dir.path());
        for (int way = 0; way < 3; ++way) {
            QVERIFY(!read.tests.at(way));
            // The message is cut to 300 characters in the output of a failure, in case it is long.
            QVERIFY2(read.messages.at(way).contains(
                         QStringLiteral("a text, comment or instruction in it holds more than %1 bytes")
                             .arg(maxRunBytes)),
                qPrintable(QString::number(way) + read.messages.at(way).left(300)));
        }
    }
}

// The compressed file holds the largest block the format can state (a 4-byte expanded size) deflated
// at worst, as zlib bounds it.
void tst_CTestXmlReader::fileBoundIsZlibsBound()
{
    // The declared size has 4 bytes, so 0xffffffff is the largest it can state. The file bound
    // adds those 4 bytes to the most that zlib may need for that much data, so a change of either
    // constant without the other shows here.
    QCOMPARE(maxDocumentBytes, qint64(0xffffffffLL));
    QCOMPARE(maxDocumentFileBytes, qint64(4 + compressBound(uLong(maxDocumentBytes))));
}

// A block that ends before its stream or before its declared size fails the read without a refusal:
// it is damaged, not too large.
void tst_CTestXmlReader::blockCutShort()
{
    const QByteArray xml = InstrumentFiles::runDocument({ 1, 2, true });
    const QByteArray block = qCompress(xml);
    // The last 4 bytes of a zlib stream are its checksum, so cutting 10 takes the sum and the end
    // of the data. The half block loses much more and ends in the middle of the data.
    for (const QByteArray& damaged : { block.left(block.size() - 10), block.left(block.size() / 2) }) {
        const QSharedPointer<CTest> test = newTest();
        CTestXmlByteArrayReader reader(damaged, false);
        QVERIFY(!reader.read(*test));
        QVERIFY(reader.refusalText().isEmpty());
    }
    QByteArray longer = block;
    // The byte at index 3 is the lowest of the big-endian size. Raising it makes the block declare
    // another size than its whole and undamaged stream holds.
    longer[3] = char(uchar(longer[3]) + 1);
    CTestXmlByteArrayReader declared(longer, false);
    const QSharedPointer<CTest> test = newTest();
    QVERIFY(!declared.read(*test));
    // The empty refusal is the point: the caller can tell a damaged file from one that was turned
    // down by a bound.
    QVERIFY(declared.refusalText().isEmpty());
}

// The template line of a raw data file is held to the same bounds, and its refusal says why.
void tst_CTestXmlReader::rawDataTemplatePastABound()
{
    // One raw value more than a well may hold, in a document that keeps within the other bounds,
    // so the reason is known exactly.
    const QByteArray xml = document(plateWith(wells(1, rawValues(maxRawSignalValues + 1))));
    // The file has one ordinary record of 100 bins besides the template, so nothing but the
    // template gives cause for a refusal.
    QVERIFY(InstrumentFiles::writeRawDataFile(
        path("past.ozd"), QString::fromUtf8(xml), { { 0, 0, 50.0, 100, 0 } }));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("past.ozd")));
    QVERIFY(!factory.test());
    // Compares the whole sentence with its full stop. It is the same wording that a compressed
    // document with this fault gets.
    QCOMPARE(factory.message(),
        QStringLiteral("This file was not opened: a well holds more than %1 raw signal values.")
            .arg(maxRawSignalValues));
}

QTEST_MAIN(tst_CTestXmlReader)
#include "tst_ctestxmlreader.moc"
