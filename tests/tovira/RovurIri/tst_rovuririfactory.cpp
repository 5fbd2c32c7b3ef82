/*
 * Feeds RovurIriFactory with compressed XML documents and checks the CTest it builds, or that it
 * builds none. A document is written by hand or by the generator, compressed into a block with a
 * size prefix, saved under an extension such as .ozr or .ozt and passed to extractResults() as a
 * local URL; afterwards test() holds the result, null when the file was refused. The refusal cases
 * change one detail of a valid document, or its block, at a time. Header lines of raw-data files
 * are tested apart from this, by applying them straight to an empty CTest.
 */
#include "CAnalytes.h"
#include "CExperimentData.h"
#include "CExperiments.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "HandBuiltBytes.h"
#include "InstrumentFileGenerator.h"
#include "MetadataField.h"
#include "QAuditTrail.h"
#include "RovurIriFactory.h"

#include <QTemporaryDir>
#include <QTest>

using namespace InstrumentFiles;

namespace {

// The factory lives only for this call; the shared pointer keeps the test alive after it. A
// refused file gives a null pointer, so callers verify the result before using it.
QSharedPointer<CTest> open(const QString& path)
{
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path));
    return factory.test();
}

} // namespace

// The folder is shared by all tests, and each writes the files it expects to load. Functions
// ending in _data supply the rows for the slot they are named after.
class tst_RovurIriFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void handBuiltResultsFile();
    void generatedPlates_data();
    void generatedPlates();
    void templateFile();
    void refusedDocuments_data();
    void refusedDocuments();
    void headerLines();
    void sampleGroupColoursAndOrder();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_RovurIriFactory::handBuiltResultsFile()
{
    // The order of the elements matters: in A1 the outlier flag follows detectedEvents, in H12 it
    // comes first, and the two wells are expected to differ for that reason.
    const QByteArray xml
        = "<?xml version=\"1.0\"?><test><description>hand</description><secure>true</secure>"
          "<plates><plate><name>P</name><size>96</size><groups><group><name>Std</name>"
          "<type>Standard Curve</type><locations><l>A1</l><l>B1</l></locations></group></groups>"
          "<wells><well><location>A1</location><detectedEvents>123.5</detectedEvents>"
          "<outlier>true</outlier><outlierReason>why</outlierReason><runStatus>1</runStatus>"
          "<rawSignalValues><v><n>Zeta</n><x>2</x></v><v><n>Alpha</n><x>1.5</x></v></rawSignalValues>"
          "</well><well><location>H12</location><outlier>true</outlier><detectedEvents>7</detectedEvents>"
          "<eventPhotons>9</eventPhotons></well></wells></plate></plates>"
          "<auditTrail><auditTrailEntry><user>u</user><signature>true</signature>"
          "<before>a</before><after>b</after></auditTrailEntry></auditTrail></test>";
    // Large enough for two stored blocks.
    const QByteArray padded = xml + QByteArray(70000, ' ');
    QVERIFY(writeFile(path("hand.OZR"), HandBuilt::storedZlibBlock(padded)));

    // The extension is in capitals here and in small letters in the other tests; both have to be
    // recognised.
    const QSharedPointer<CTest> test = open(path("hand.OZR"));
    QVERIFY(test);
    QVERIFY(!test->isTemplate());
    QVERIFY(test->isSecure());
    QCOMPARE(test->dataType(), QStringLiteral("RovurIRI"));
    QCOMPARE(test->responseLabel(), QStringLiteral("Response"));
    // The path is kept as the source, while the test gets no URL or file name of its own.
    QCOMPARE(test->sourceFileName(), path("hand.OZR"));
    QVERIFY(test->url().isEmpty());
    QVERIFY(test->fileName().isEmpty());
    QCOMPARE(test->analytes()->count(), 1);
    QCOMPARE(test->analytes()->at(0)->name(), QStringLiteral("Analyte 1"));
    QCOMPARE(test->plates()->count(), 1);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->wellCount(), 96);
    // Well values are looked up by the analyte's id, not by its position in the list.
    const int analyte = test->analytes()->idAt(0);
    const CWellData a1 = plate->well(CWellLocation(0, 0));
    QCOMPARE(a1.response(analyte), 123.5);
    QVERIFY(a1.isOutlier(analyte));
    QCOMPARE(a1.outlierReason(analyte), QStringLiteral("why"));
    QCOMPARE(a1.runStatus(), 1);
    QCOMPARE(a1.group().name(), QStringLiteral("Std"));
    const QMap<QString, double> raw = a1.rawSignalValues(analyte);
    QCOMPARE(raw.value(QStringLiteral("Alpha")), 1.5);
    QCOMPARE(raw.value(QStringLiteral("Zeta")), 2.0);
    // The XML lists only Zeta and Alpha as raw signals; the response, taken from detectedEvents,
    // is added to them under its label.
    QCOMPARE(raw.value(QStringLiteral("Response")), 123.5);
    // The outlier flag before the response reaches no analyte.
    const CWellData h12 = plate->well(CWellLocation(7, 11));
    // The response stays at the 7 of detectedEvents and is not replaced by the 9 of eventPhotons
    // that follows.
    QCOMPARE(h12.response(analyte), 7.0);
    QVERIFY(!h12.isOutlier(analyte));
    QCOMPARE(test->auditTrail()->count(), 1);
    QVERIFY(test->auditTrail()->entries().at(0).isSigned());
    QCOMPARE(test->auditTrail()->entries().at(0).after().toString(), QStringLiteral("b"));
    // Filling the test while reading must not count as an edit.
    QVERIFY(!test->isModified());
}

void tst_RovurIriFactory::generatedPlates_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("96") << 96;
    QTest::newRow("384") << 384;
}

void tst_RovurIriFactory::generatedPlates()
{
    QFETCH(int, size);
    const QList<PlateSpec> plates { standardPlate(QStringLiteral("One"), size, true),
        standardPlate(QStringLiteral("Two"), size, true) };
    // The last argument is the fit option. 7 is accepted and comes back from the curve's fit map
    // below, while 8 is refused in refusedDocuments.
    QVERIFY(writeFile(path("gen.ozr"), qCompress(documentXml(plates, {}, 7))));
    const QSharedPointer<CTest> test = open(path("gen.ozr"));
    QVERIFY(test);
    QCOMPARE(test->plates()->count(), 2);
    const int analyte = test->analytes()->idAt(0);
    for (int p = 0; p < 2; ++p) {
        const CPlateData* plate = test->plates()->at(p);
        QCOMPARE(plate->name(), plates.at(p).name);
        QCOMPARE(plate->wellCount(), size);
        // The generator's own specification is the expected result, so wells are looked up by name
        // and compared one by one on both plates.
        for (const WellSpec& spec : plates.at(p).wells) {
            const CWellData well = plate->well(CWellLocation(spec.name));
            QCOMPARE(well.sampleId(), spec.sampleId);
            QCOMPARE(well.expectedConcentration(analyte), spec.concentration);
            QCOMPARE(well.response(analyte), spec.detectedEvents);
        }
        // Group membership is checked from the group's side: each well it lists has to name that
        // group.
        for (const GroupSpec& group : plates.at(p).groups)
            for (const QString& name : group.wells)
                QCOMPARE(plate->well(CWellLocation(name)).group().name(), group.name);
    }
    QCOMPARE(test->experiments()->count(), 1);
    const CExperimentData* experiment = test->experiments()->at(0);
    QCOMPARE(experiment->name(), QStringLiteral("Assay"));
    // The two plates give one experiment with two curves, and the second curve takes its standard
    // from the second plate.
    QCOMPARE(experiment->curveCount(), 2);
    QCOMPARE(experiment->curves().at(1).standardName(), QStringLiteral("Std Two"));
    QCOMPARE(experiment->curves().at(0).fitMap().value(analyte), 7);
}

void tst_RovurIriFactory::templateFile()
{
    QVERIFY(writeFile(
        path("t.ozt"), qCompress(documentXml({ standardPlate(QStringLiteral("T"), 96, false) }, {}))));
    const QSharedPointer<CTest> test = open(path("t.ozt"));
    QVERIFY(test);
    // The hand-built .OZR file gives false here, the .ozt file true.
    QVERIFY(test->isTemplate());
    QCOMPARE(test->sourceFileName(), path("t.ozt"));

    // Neither a path with a foreign extension, for which no file is written, nor an empty URL may
    // yield a test. The same factory takes both calls.
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("t.txt")));
    QVERIFY(!factory.test());
    factory.extractResults(QUrl());
    QVERIFY(!factory.test());
}

void tst_RovurIriFactory::refusedDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: the main window's own text for a damaged file
    const QByteArray good = documentXml({ standardPlate(QStringLiteral("G"), 96, true) }, {});
    QTest::newRow("root template") << qCompress("<template><description>x</description></template>")
                                   << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("not compressed") << good << QString();
    // The first half is valid, so the error turns up after plates may already have been read; a
    // partly filled test must not be returned.
    QTest::newRow("XML error in the middle")
        << qCompress(good.left(good.size() / 2) + "<<<" + good.mid(good.size() / 2)) << QString();
    // The text is cut before compression, so the block expands without error and the fault shows
    // only when the XML ends early.
    QTest::newRow("cut short") << qCompress(good.left(good.size() - 40)) << QString();
    QByteArray z99 = good;
    // If the generator stopped writing this location, replace() would change nothing, the document
    // would load and the row would fail, so the row cannot pass by accident.
    z99.replace("<location>H1</location>", "<location>Z99</location>");
    QTest::newRow("well Z99") << qCompress(z99) << QString();
    QByteArray a0 = good;
    a0.replace("<location>A1</location>", "<location>A0</location>");
    QTest::newRow("well A0") << qCompress(a0) << QString();
    QByteArray offPlate = good;
    // P24 is the last well of a 384-well plate, 16 rows by 24 columns, and lies outside the 8 by
    // 12 wells of this one.
    offPlate.replace("<location>H1</location>", "<location>P24</location>");
    QTest::newRow("384-well name on a 96-well plate") << qCompress(offPlate) << QString();
    QTest::newRow("fit option 8") << qCompress(documentXml({ standardPlate(QStringLiteral("G"), 96, true) },
        {}, 8)) << QString();
    QTest::newRow("fit option -1") << qCompress(documentXml({ standardPlate(QStringLiteral("G"), 96, true) },
        {}, -1)) << QString();
    QByteArray status = good;
    // The sample id is swapped for a run status within the same well, which keeps the XML well
    // formed; the negative number alone is at fault.
    status.replace("<sampleID>S1</sampleID>", "<runStatus>-4</runStatus>");
    QTest::newRow("run status") << qCompress(status) << QString();
    // A block that declares 4 GiB - 1 expanded bytes and holds a small stream is damaged: what is
    // allocated follows what expands, and the stream ends short of its declared size.
    QByteArray huge = qCompress(good);
    huge[0] = char(0xff), huge[1] = char(0xff), huge[2] = char(0xff), huge[3] = char(0xff);
    QTest::newRow("declared size too large") << huge << QString();
    QByteArray wrongSize = qCompress(good);
    // Index 3 is the lowest byte of the big-endian size. Adding 1 declares one byte more than the
    // stream holds, or 255 fewer if the byte was 0xff and wraps; the size is wrong either way.
    wrongSize[3] = char(wrongSize[3] + 1);
    QTest::newRow("declared size differs") << wrongSize << QString();
}

void tst_RovurIriFactory::refusedDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("bad.ozr"), bytes));
    // Uses the factory directly instead of open(), because its message and cancel state are
    // checked after the refusal.
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path("bad.ozr")));
    QVERIFY(!factory.test());
    if (message.isEmpty())
        QVERIFY(factory.message().isEmpty());
    else
        QVERIFY2(factory.message().startsWith(message), qPrintable(factory.message()));
    // A refused file has to be told apart from an import that was cancelled.
    QVERIFY(!factory.isCancelled());
}

void tst_RovurIriFactory::headerLines()
{
    CTest test(QSharedPointer<SecurityPolicy>(), {}, {}, false);
    // The lines have the form "name: value". The description has no value, and the results span
    // several lines with a blank line in the middle.
    CTestXmlReader::applyHeaderLines(
        { QStringLiteral("SerialNumber: 1234"), QStringLiteral("Description:"),
            QStringLiteral("NovraxResults: a,1\nb,2\nc,3\n\nd,4\ne,5"),
            QStringLiteral("DataFilePath: C:/x.ozd"), QStringLiteral("Other: 1") },
        test);
    QCOMPARE(test.instrumentSerialNumber(), QStringLiteral("1234"));
    QCOMPARE(test.description(), QString());
    const QList<MetadataField> fields = test.metadata();
    // Five lines give four metadata fields, while headerEntries() below still counts all five.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0).name(), QStringLiteral("Instrument Serial Number"));
    QCOMPARE(fields.at(0).values(), QStringList { QStringLiteral("1234") });
    QCOMPARE(fields.at(2).name(), QStringLiteral("NOVRAX Results"));
    QCOMPARE(fields.at(2).kind(), 1);
    // A blank line in the input starts a new row, and of each "name,value" pair only the value is
    // kept: a,1 b,2 c,3 becomes 1, 2, 3. The second group has two pairs, so its row is filled up
    // with an empty string. "\n" closes a row, the titles included.
    const QStringList table { "Test", "Time", "Result", "\n", "1", "2", "3", "\n", "4", "5", "", "\n" };
    QCOMPARE(fields.at(2).values(), table);
    QCOMPARE(fields.at(3).name(), QStringLiteral("OZD File Path"));
    QCOMPARE(test.headerEntries().size(), 5);
}

void tst_RovurIriFactory::sampleGroupColoursAndOrder()
{
    // The first plate has no size, both plates have the same name, and sample groups are listed
    // before the standards as well as after them.
    const QByteArray xml
        = "<test><plates><plate><name>P</name><groups><group><name>C</name><type>Control</type>"
          "<locations><l>A1</l></locations></group></groups></plate>"
          "<plate><name>P</name></plate></plates>"
          "<experiments><experiment><sampleGroups><g>C</g></sampleGroups><standards><s>"
          "<groupName>Std</groupName></s></standards><sampleGroups><g>C</g><g>Nowhere</g></sampleGroups>"
          "</experiment></experiments></test>";
    QVERIFY(writeFile(path("c.ozr"), qCompress(xml)));
    const QSharedPointer<CTest> test = open(path("c.ozr"));
    QVERIFY(test);
    QCOMPARE(test->plates()->count(), 2);
    // A plate name that is already taken is changed, so the two plates can be told apart by name.
    QVERIFY(test->plates()->at(1)->name() != QStringLiteral("P"));
    // Without a size element the plate gets 384 wells.
    QCOMPARE(test->plates()->at(0)->wellCount(), 384);
    const CExperimentData* experiment = test->experiments()->at(0);
    // C is listed before and after the standards but appears once. The parentheses are needed
    // because the preprocessor would split the macro's arguments at the comma inside the braces.
    QCOMPARE(experiment->sampleGroups(0), (QStringList { "C", "Nowhere" }));
    // C is a control group on a plate and gets a colour of its own; Nowhere matches no group and
    // falls back to white.
    QCOMPARE(experiment->sampleGroupColors(0).at(0), QColor(205, 205, 255));
    QCOMPARE(experiment->sampleGroupColors(0).at(1), QColor(Qt::white));
    QVERIFY(experiment->curveColor(0).isValid());
}

// As the class is defined in this source file, its moc output is included below; without it the
// program would not link.
QTEST_MAIN(tst_RovurIriFactory)
#include "tst_rovuririfactory.moc"
