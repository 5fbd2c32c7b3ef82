#include "../Shell/AssayFiles.h"
#include "CAnalytes.h"
#include "CExperimentData.h"
#include "CExperiments.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "CraftedInstrumentFiles.h"
#include "QAuditTrail.h"
#include "RovurIriFactory.h"
#include "RovurIriLimits.h"

#include <QTemporaryDir>
#include <QTest>

using namespace RovurIriLimits;

namespace {

QByteArray document(const QByteArray& inside)
{
    return "<?xml version=\"1.0\"?><test>" + inside + "</test>";
}

QByteArray repeated(const QByteArray& unit, int times)
{
    QByteArray out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

QByteArray wellName(int index)
{
    return CraftedInstrumentFiles::wellName384(index % maxPlateWells);
}

QByteArray plateWith(const QByteArray& inside)
{
    return "<plates><plate><size>384</size>" + inside + "</plate></plates>";
}

QByteArray wells(int count, const QByteArray& fields = QByteArray())
{
    QByteArray out = "<wells>";
    for (int w = 0; w < count; ++w)
        out += "<well><location>" + wellName(w) + "</location>" + fields + "</well>";
    return out + "</wells>";
}

QByteArray groups(int count)
{
    QByteArray out = "<groups>";
    for (int g = 0; g < count; ++g)
        out += "<group><name>G" + QByteArray::number(g) + "</name><type>Unknown</type><locations><l>"
            + wellName(g) + "</l></locations></group>";
    return out + "</groups>";
}

QByteArray locations(int count)
{
    QByteArray out = "<groups><group><name>G</name><type>Unknown</type><locations>";
    for (int l = 0; l < count; ++l)
        out += "<l>" + wellName(l) + "</l>";
    return out + "</locations></group></groups>";
}

QByteArray rawValues(int count)
{
    QByteArray out = "<rawSignalValues>";
    for (int v = 0; v < count; ++v)
        out += "<v><n>V" + QByteArray::number(v) + "</n><x>" + QByteArray::number(v) + "</x></v>";
    return out + "</rawSignalValues>";
}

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

QByteArray replicateSet(int wellsInSet)
{
    QByteArray out = "<wells>";
    for (int w = 0; w < wellsInSet; ++w)
        out += "<well><location>" + wellName(w) + "</location><replicateGroup>7</replicateGroup>"
            + "<concentration>" + QByteArray::number(w) + "</concentration></well>";
    return out + "</wells>";
}

QByteArray auditTrail(int entries)
{
    return "<auditTrail>" + repeated("<auditTrailEntry><user>u</user></auditTrailEntry>", entries)
        + "</auditTrail>";
}

// Unknown elements nested so that the deepest stands at the given depth, "test" being the first.
QByteArray nested(int depth)
{
    return repeated("<u>", depth - 1) + repeated("</u>", depth - 1);
}

// A document of exactly the given size: blanks fill the test element.
QByteArray sized(qsizetype bytes)
{
    const QByteArray frame = document(QByteArray());
    return document(QByteArray(bytes - frame.size(), ' '));
}

} // namespace

// The instrument's XML test document held to the format's bounds: each bound lets the most the
// instrument writes through and refuses one step more, by the three ways a document comes in.
class tst_CTestXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void boundsAtTheirEdge_data();
    void boundsAtTheirEdge();
    void largestShapesOpen_data();
    void largestShapesOpen();
    void markupThatIsNotATag();
    void documentBoundIsTheFullestPlate();
    void fileBoundHoldsTheDocumentBound();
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

    auto row = [](const char* name, const QByteArray& atBound, const QByteArray& pastBound,
                   const QString& reason) {
        QTest::newRow(name) << document(atBound) << document(pastBound) << reason;
    };
    auto text = [](const char* element, int characters) {
        return "<" + QByteArray(element) + ">" + QByteArray(characters, 'x') + "</" + element + ">";
    };
    row("free text", text("description", maxTextChars), text("description", maxTextChars + 1),
        QStringLiteral("its element \"description\" holds more than %1 characters").arg(maxTextChars));
    row("name", plateWith(text("name", maxNameChars)), plateWith(text("name", maxNameChars + 1)),
        QStringLiteral("its element \"name\" holds more than %1 characters").arg(maxNameChars));
    row("value", plateWith(wells(1, "<dilution>" + QByteArray(maxValueChars - 1, '0') + "2</dilution>")),
        plateWith(wells(1, "<dilution>" + QByteArray(maxValueChars, '0') + "2</dilution>")),
        QStringLiteral("its element \"dilution\" holds more than %1 characters").arg(maxValueChars));
    row("nesting", nested(maxDocumentDepth), nested(maxDocumentDepth + 1),
        QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth));
    // The end tag "</name>" is the longest: a slash and the brackets around the name.
    row("tag", "<" + QByteArray(maxTagBytes - 2, 'u') + "/>", "<" + QByteArray(maxTagBytes - 1, 'u') + "/>",
        QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes));
    row("wells of a plate", plateWith(wells(maxPlateWells)), plateWith(wells(maxPlateWells + 1)),
        QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells));
    row("wells in two wells elements", plateWith(wells(200) + wells(maxPlateWells - 200)),
        plateWith(wells(200) + wells(maxPlateWells - 199)),
        QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells));
    row("locations of groups", plateWith(locations(maxPlateWells)), plateWith(locations(maxPlateWells + 1)),
        QStringLiteral("the groups of a plate list more than %1 wells").arg(maxPlateWells));
    row("groups of a plate", plateWith(groups(maxPlateWells)),
        plateWith(groups(maxPlateWells) + "<groups><group><name>Empty</name></group></groups>"),
        QStringLiteral("a plate holds more than %1 groups").arg(maxPlateWells));
    row("raw signal values", plateWith(wells(1, rawValues(maxRawSignalValues))),
        plateWith(wells(1, rawValues(maxRawSignalValues - 1) + rawValues(2))),
        QStringLiteral("a well holds more than %1 raw signal values").arg(maxRawSignalValues));
    row("replicate set", plateWith(replicateSet(maxReplicateWells)),
        plateWith(replicateSet(maxReplicateWells + 1)),
        QStringLiteral("a replicate set holds more than %1 wells").arg(maxReplicateWells));
    row("header entries",
        "<testInfo>" + repeated("<headerEntry>SerialNumber: 1</headerEntry>", maxHeaderEntries)
            + "</testInfo>",
        "<testInfo>" + repeated("<headerEntry>SerialNumber: 1</headerEntry>", maxHeaderEntries + 1)
            + "</testInfo>",
        QStringLiteral("its test information holds more than %1 header entries").arg(maxHeaderEntries));
    row("plates", "<plates>" + repeated("<plate/>", maxDocumentPlates) + "</plates>",
        "<plates>" + repeated("<plate/>", maxDocumentPlates) + "</plates><plates><plate/></plates>",
        QStringLiteral("it holds more than %1 plates").arg(maxDocumentPlates));
    row("experiments", "<experiments>" + repeated("<experiment/>", maxExperiments) + "</experiments>",
        "<experiments>" + repeated("<experiment/>", maxExperiments + 1) + "</experiments>",
        QStringLiteral("it holds more than %1 experiments").arg(maxExperiments));
    row("curves of an experiment", experiment(standards(maxExperimentCurves, 0)),
        experiment(standards(maxExperimentCurves, 0) + standards(1, 0)),
        QStringLiteral("an experiment holds more than %1 curves").arg(maxExperimentCurves));
    row("sample groups of a curve", experiment(standards(1, maxCurveSampleGroups)),
        experiment(standards(1, maxCurveSampleGroups) + "<sampleGroups><g>More</g></sampleGroups>"),
        QStringLiteral("a curve is paired with more than %1 sample groups").arg(maxCurveSampleGroups));
    const int fullCurves = maxSampleGroupPairs / maxCurveSampleGroups;
    row("sample group pairs", experiment(standards(fullCurves, maxCurveSampleGroups)),
        experiment(standards(fullCurves, maxCurveSampleGroups) + standards(1, 1)),
        QStringLiteral("its curves are paired with more than %1 sample groups in all")
            .arg(maxSampleGroupPairs));
    row("audit trail", auditTrail(maxAuditEntries), auditTrail(maxAuditEntries + 1),
        QStringLiteral("its audit trail holds more than %1 entries").arg(maxAuditEntries));
    row("field given twice", plateWith(wells(1, "<dilution>2</dilution>")),
        plateWith(wells(1, "<dilution>2</dilution><dilution>3</dilution>")),
        QStringLiteral("its element \"dilution\" is repeated within one element"));
    row("plate size given twice", plateWith(QByteArray()), plateWith("<size>96</size>"),
        QStringLiteral("its element \"size\" is repeated within one element"));

    // Whole documents rather than parts of one.
    QTest::newRow("document bytes") << sized(maxDocumentBytes) << sized(maxDocumentBytes + 1)
                                    << QStringLiteral("its document holds %1 bytes, more than the %2")
                                           .arg(maxDocumentBytes + 1)
                                           .arg(maxDocumentBytes);
    QTest::newRow("document type") << document("<description>d</description>")
                                   << "<?xml version=\"1.0\"?><!DOCTYPE test []>"
            + document("<description>d</description>").mid(21)
                                   << QStringLiteral("it declares a document type");
}

void tst_CTestXmlReader::boundsAtTheirEdge()
{
    QFETCH(QByteArray, atBound);
    QFETCH(QByteArray, pastBound);
    QFETCH(QString, reason);

    // A results file: compressed, through the factory the main window uses.
    QVERIFY(InstrumentFiles::writeFile(path("at.ozr"), qCompress(atBound)));
    QVERIFY(InstrumentFiles::writeFile(path("past.ozr"), qCompress(pastBound)));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("at.ozr")));
    QVERIFY2(factory.test(), qPrintable(factory.message()));
    QVERIFY(factory.message().isEmpty());
    factory.extractResults(QUrl::fromLocalFile(path("past.ozr")));
    QVERIFY(!factory.test());
    QVERIFY2(factory.message().contains(reason), qPrintable(factory.message()));
    QVERIFY(factory.message().startsWith(QStringLiteral("This file was not opened: ")));

    // The template line of a raw data file, and plain bytes.
    for (const bool asText : { true, false }) {
        for (const bool past : { false, true }) {
            const QByteArray& xml = past ? pastBound : atBound;
            CTest test(QSharedPointer<SecurityPolicy>(), {}, {}, false);
            test.analytes()->add(QStringLiteral("Analyte 1"));
            std::unique_ptr<CTestXmlReader> reader;
            if (asText)
                reader = std::make_unique<CTestXmlStringReader>(QString::fromUtf8(xml));
            else
                reader = std::make_unique<CTestXmlByteArrayReader>(xml, true);
            QCOMPARE(reader->read(test), !past);
            QCOMPARE(reader->refusalText().contains(reason), past);
            if (!past)
                QVERIFY2(reader->errorText().isEmpty(), qPrintable(reader->errorText()));
        }
    }
}

void tst_CTestXmlReader::largestShapesOpen_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("plates");
    QTest::addColumn<int>("wellsPerPlate");

    QTest::newRow("fullest 96-well plate") << CraftedInstrumentFiles::fullestPlateXml(96) << 1 << 96;
    QTest::newRow("fullest 384-well plate") << CraftedInstrumentFiles::fullestPlateXml(384) << 1 << 384;
    QTest::newRow("20 assay plates of 384 wells")
        << qUncompress(AssayFiles::instrumentDocument(maxDocumentPlates, 384, true)) << maxDocumentPlates
        << 384;
    QTest::newRow("20 assay templates of 96 wells")
        << qUncompress(AssayFiles::instrumentDocument(maxDocumentPlates, 96, false)) << maxDocumentPlates
        << 96;
    QList<InstrumentFiles::PlateSpec> standardPlates;
    for (int p = 0; p < maxDocumentPlates; ++p)
        standardPlates << InstrumentFiles::standardPlate(QStringLiteral("P%1").arg(p + 1), 384, true);
    QTest::newRow("20 standard plates of 384 wells")
        << InstrumentFiles::documentXml(standardPlates, { QStringLiteral("SerialNumber: 7") }, 7, true)
        << maxDocumentPlates << 384;
}

// Each shape reads the same by all three ways in; the compressed one is the reference.
void tst_CTestXmlReader::largestShapesOpen()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, plates);
    QFETCH(int, wellsPerPlate);
    QVERIFY(xml.size() <= maxDocumentBytes);

    QVERIFY(InstrumentFiles::writeFile(path("largest.ozr"), qCompress(xml)));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("largest.ozr")));
    const QSharedPointer<CTest> reference = factory.test();
    QVERIFY2(reference, qPrintable(factory.message()));
    QCOMPARE(reference->plates()->count(), plates);
    QCOMPARE(reference->plates()->at(plates - 1)->wellCount(), wellsPerPlate);

    for (const bool asText : { true, false }) {
        CTest test(QSharedPointer<SecurityPolicy>(), {}, {}, false);
        const int analyte = test.analytes()->add(QStringLiteral("Analyte 1"));
        std::unique_ptr<CTestXmlReader> reader;
        if (asText)
            reader = std::make_unique<CTestXmlStringReader>(QString::fromUtf8(xml));
        else
            reader = std::make_unique<CTestXmlByteArrayReader>(xml, true);
        QVERIFY2(reader->read(test), qPrintable(reader->errorText()));
        QCOMPARE(test.plates()->count(), plates);
        QCOMPARE(test.experiments()->count(), reference->experiments()->count());
        QCOMPARE(test.headerEntries(), reference->headerEntries());
        const int referenceAnalyte = reference->analytes()->idAt(0);
        for (int p = 0; p < plates; ++p) {
            const CPlateData* plate = test.plates()->at(p);
            const CPlateData* expected = reference->plates()->at(p);
            QCOMPARE(plate->name(), expected->name());
            for (int w = 0; w < wellsPerPlate; ++w) {
                const CWellData well = plate->wellAt(w);
                const CWellData same = expected->wellAt(w);
                QCOMPARE(well.sampleId(), same.sampleId());
                QCOMPARE(well.group().name(), same.group().name());
                QCOMPARE(well.response(analyte), same.response(referenceAnalyte));
                QCOMPARE(well.rawSignalValues(analyte), same.rawSignalValues(referenceAnalyte));
            }
        }
        const CExperimentData* experiment = test.experiments()->at(0);
        QCOMPARE(experiment->curveCount(), reference->experiments()->at(0)->curveCount());
        for (int c = 0; c < experiment->curveCount(); ++c)
            QCOMPARE(experiment->sampleGroups(c), reference->experiments()->at(0)->sampleGroups(c));
    }
}

// Comments, CDATA sections and processing instructions hold brackets and quotes that open no tag,
// and a root element may name its schema.
void tst_CTestXmlReader::markupThatIsNotATag()
{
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

// The bound is the plate the instrument writes at its fullest, written here by Qt's XML writer:
// the plate element of that document comes within a few percent of the bound's plate.
void tst_CTestXmlReader::documentBoundIsTheFullestPlate()
{
    const QByteArray xml = CraftedInstrumentFiles::fullestPlateXml(384);
    const qsizetype start = xml.indexOf("<plate>");
    const qsizetype end = xml.indexOf("</plate>");
    QVERIFY(start > 0 && end > start);
    const double written = double(end + qstrlen("</plate>") - start);
    const double derived = double(DocumentLayout::plate);
    QVERIFY2(qAbs(written - derived) < 0.05 * derived,
        qPrintable(QStringLiteral("written %1, derived %2").arg(written).arg(derived)));
    // The rest of the bound is the room left for the test's information, experiments and audit trail.
    QVERIFY(xml.size() <= maxDocumentBytes);
    QVERIFY(xml.size() > maxDocumentBytes / 2);
}

// zlib is the reference: a document of the bound's size that does not compress at all still fits
// the file bound at every compression level.
void tst_CTestXmlReader::fileBoundHoldsTheDocumentBound()
{
    QByteArray noise(maxDocumentBytes, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    for (const int level : { 0, 1, 6, 9 })
        QVERIFY2(qCompress(noise, level).size() <= maxDocumentFileBytes, qPrintable(QString::number(level)));
}

// The template line of a raw data file is held to the same bounds, and its refusal says why.
void tst_CTestXmlReader::rawDataTemplatePastABound()
{
    const QByteArray xml = document(plateWith(wells(1, rawValues(maxRawSignalValues + 1))));
    QVERIFY(InstrumentFiles::writeRawDataFile(
        path("past.ozd"), QString::fromUtf8(xml), { { 0, 0, 50.0, 100, 0 } }));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("past.ozd")));
    QVERIFY(!factory.test());
    QCOMPARE(factory.message(),
        QStringLiteral("This file was not opened: a well holds more than %1 raw signal values.")
            .arg(maxRawSignalValues));
}

QTEST_MAIN(tst_CTestXmlReader)
#include "tst_ctestxmlreader.moc"
