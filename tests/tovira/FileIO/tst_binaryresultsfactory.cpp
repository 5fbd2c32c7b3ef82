/*
 * Checks that a test written by BinaryFileWriter comes back unchanged through
 * BinaryResultsFactory, and that damaged or odd files end in the expected result and message.
 * Files come from three sources: real writer output, chunks put together by hand with the builder
 * functions, and fixture files on disk. They mostly pass through one path: the bytes go into a
 * shared in-memory policy under a URL, a new reader extracts that URL, and the resulting test is
 * compared with the original or with literal values. The policy must exist before the first read,
 * which initTestCase sees to. The hand-built cases also record the chunk layouts the reader
 * expects, so a change of format shows up here first.
 */
#include "../Luminex/XPonentExportBuilder.h"
#include "BinaryFileBuilder.h"
#include "BinaryFileWriter.h"
#include "BinaryResultsFactory.h"
#include "LuminexFactory.h"
#include "TestFileFixture.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>
#include <cstring>

using namespace BinaryFileBuilder;
using namespace TestFileFixture;

namespace {

// The name holds a space and a '#' on purpose. In a URL a bare '#' starts the fragment, so
// fromLocalFile has to encode it, and roundTrip checks that the full file name comes back.
const QUrl fileUrl = QUrl::fromLocalFile(QStringLiteral("/data/Day 2 #1.tovira"));

// Runs the writer against a QBuffer that stores directly into the local array, so the array holds
// the complete file once write returns. With withWellResults false the writer produces a template:
// the layout and sample ids stay, responses and run status do not.
QByteArray written(CTest* test, bool withWellResults = true)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    BinaryFileWriter writer(&buffer);
    writer.write(test, withWellResults);
    return bytes;
}

// A header for one analyte, one 96-well plate and one experiment, then the given chunks.
QByteArray smallFile(const QList<QByteArray>& chunks, bool withEnd = true)
{
    // The three counts are analytes, plates and experiments, in that order. Chunk 7 holds one well
    // count per plate, so a file with two plates needs two values there.
    QByteArray file = header(1, 1, 1);
    file += chunk(7, { 96 });
    for (const QByteArray& c : chunks)
        file += c;
    // Leaving out the end chunk makes a file that the reader gives up without a test and without a
    // message; failures_data has a row for this.
    if (withEnd)
        file += endChunk();
    return file;
}

// A payload whose single value claims the given stream type id followed by the given bytes.
QByteArray oneRawValue(quint32 type, const QByteArray& rest)
{
    // Follows the way QDataStream stores a QVariant: a 32-bit type id, one byte for the null flag,
    // then the content. The leading 1 is the number of values in the payload. Building it by hand
    // allows type ids and lengths that a real QVariant would not produce.
    QByteArray payload;
    appendInt(payload, 1);
    appendInt(payload, type);
    payload.append(char(0));
    payload.append(rest);
    return payload;
}

} // namespace

// The policy is shared by the whole run and its file map is not cleared between tests. A read
// overwrites the entry for its URL, so a test depends only on the bytes it has just put there.
class TestBinaryResultsFactory : public QObject
{
    Q_OBJECT

    QSharedPointer<MemoryPolicy> m_policy;

    // Stores the bytes under the URL and reads them with a new reader, so no reader state carries
    // over from one call to the next. The policy is set before extractResults because that is
    // where the reader finds the bytes. The result is a shared pointer, which keeps the test alive
    // after the local reader is gone, and it is null when the file was refused.
    QSharedPointer<CTest> read(const QByteArray& bytes, QString* message = nullptr, const QUrl& url = fileUrl)
    {
        m_policy->files.insert(url, bytes);
        BinaryResultsFactory reader;
        reader.setSecurityPolicy(m_policy);
        reader.extractResults(url);
        if (message)
            *message = reader.message();
        return reader.test();
    }

private slots:
    // QTest calls this once before the first test function. Until then the policy pointer is null,
    // and both read and the sample tests need it.
    void initTestCase() { m_policy = QSharedPointer<MemoryPolicy>::create(); }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("withWellResults");
        QTest::newRow("results") << true;
        QTest::newRow("template") << false;
    }

    void roundTrip()
    {
        QFETCH(bool, withWellResults);
        const auto original = sampleTest(m_policy);
        QString message;
        // The message is checked as well as the test, because the reader can return a test and
        // still report a read error, as it does for damage after the end chunk.
        const auto reopened = read(written(original.data(), withWellResults), &message);
        QVERIFY(reopened);
        QVERIFY(message.isEmpty());
        compareTests(*reopened, *original, withWellResults);
        // A failed check inside compareTests only returns from that helper. Without this line the
        // function would go on and pile further failures on the first one.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reopened->fileName(), QStringLiteral("Day 2 #1.tovira"));
        QCOMPARE(reopened->url(), fileUrl);
        QVERIFY(!reopened->isModified());
        // A template drops what was measured but keeps the layout: response and run status fall
        // back to 0, while the sample id of E7 (row 4, column 6, counted from 0) is still there.
        if (!withWellResults) {
            const CPlateData* plate = reopened->plates()->at(0);
            const int analyte = reopened->analytes()->idAt(0);
            QCOMPARE(plate->well(CWellLocation(0, 0)).response(analyte), 0.0);
            QCOMPARE(plate->well(CWellLocation(0, 0)).runStatus(), 0);
            QCOMPARE(plate->well(CWellLocation(4, 6)).sampleId(), QStringLiteral("S-001"));
        }
    }

    // Saving what was opened gives the same bytes again: nothing is lost or reordered on the way
    // (the first reopening fills in the analytes' original names).
    // The groups come back in the order the test lists them, also when that is not the order of
    // their first wells on the plate: an export lists Standard, Control and Unknown groups so.
    void groupOrderKept_data()
    {
        // An empty string selects the test built in code; otherwise the value becomes part of the
        // URL under which a built export is stored.
        QTest::addColumn<QString>("exportFile");
        QTest::newRow("groups made out of well order") << QString();
        QTest::newRow("xPONENT export")
            << QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/CovidOISExPONTENT.csv");
    }

    void groupOrderKept()
    {
        QFETCH(QString, exportFile);
        QSharedPointer<CTest> original;
        if (exportFile.isEmpty()) {
            original = newTest(m_policy);
            original->analytes()->add(QStringLiteral("IL-6"));
            CPlates* plates = original->plates();
            const int first = plates->addDefault();
            const int second = plates->addDefault();
            const CReplicateData single(1, 0, 0.0, 1, 1.0, false);
            // The arguments of block are first row, row count, first column and column count. This
            // group is made first but lies on the second plate, so ordering by plate would move
            // it.
            plates->groupWells(
                second, block(0, 2, 0, 1), CGroupData::Standard, single, QStringLiteral("Std Z"));
            plates->groupWells(first, block(0, 8, 0, 2), CGroupData::Standard, single, QStringLiteral("Std"));
            // Ctl starts at A12 and Unk, made after it, at A3. Ordering by first well would put
            // Unk before Ctl, so the expected list below tells creation order from well order.
            plates->groupWells(first, block(0, 2, 11, 1), CGroupData::Control, single, QStringLiteral("Ctl"));
            plates->groupWells(first, block(0, 8, 2, 2), CGroupData::Unknown, single, QStringLiteral("Unk"));
            QCOMPARE(plates->groupNames(), QStringList({ "Std Z", "Std", "Ctl", "Unk" }));
        } else {
            // The bytes come from the export builder and are put into the policy's map, so this
            // row does not depend on the export's contents on disk.
            xponenttest::Export exported = xponenttest::twoPlateExport();
            // Puts the fourth well record at H12 of plate 1, the last well of a 96-well plate. It
            // has to happen before bytes() turns the records into the export's text.
            exported.wells[3].location = QStringLiteral("4(1,H12)");
            const QUrl url = QUrl::fromLocalFile(QStringLiteral("/data/") + exportFile);
            m_policy->files.insert(url, exported.bytes());
            LuminexFactory reader;
            reader.setSecurityPolicy(m_policy);
            reader.extractResults(url);
            original = reader.test();
            QVERIFY(original);
            const QList<CGroupData> groups = original->plates()->groups();
            // Guards the three at() calls below, which need an index inside the list. Those calls
            // then make sure the import really gave the order Standard, Control, Unknown before
            // the round trip is judged against it.
            QVERIFY(groups.size() >= 3);
            QCOMPARE(groups.at(0).type(), int(CGroupData::Standard));
            QCOMPARE(groups.at(1).type(), int(CGroupData::Control));
            QCOMPARE(groups.at(2).type(), int(CGroupData::Unknown));
        }
        const auto reopened = read(written(original.data()));
        QVERIFY(reopened);
        // Comparing the name lists checks the order as well as the names; compareTests then covers
        // the contents.
        QCOMPARE(reopened->plates()->groupNames(), original->plates()->groupNames());
        compareTests(*reopened, *original);
    }

    // The real exports, saved and reopened: every value comes back, and a well the export did not
    // measure comes back unmeasured, without signals of 0.
    void realExportsRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("unmeasuredWells"); // of the 96, counted in the file's Median section
        QTest::newRow("MAGPIX 4.2") << "CovidOISExPONTENT.csv" << 0;
        QTest::newRow("LX200 3.1") << "New_Batch_14_20140513_082522.csv" << 21;
        QTest::newRow("FlexMAP 3D 4.3") << "luminex_xPONENT_example02.csv" << 92;
    }

    void realExportsRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(int, unmeasuredWells);
        const QString path = QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/") + file;
        // The exports are optional data, so a missing file skips the row instead of failing it.
        if (!QFile::exists(path))
            QSKIP("The real exports are not present");
        // No policy is set on this reader, unlike the others, because the export is a real file on
        // disk and not an entry in the in-memory map.
        LuminexFactory exportReader;
        exportReader.extractResults(QUrl::fromLocalFile(path));
        const QSharedPointer<CTest> original = exportReader.test();
        QVERIFY2(original, qPrintable(exportReader.message()));
        const auto reopened = read(written(original.data()));
        QVERIFY(reopened);
        compareTests(*reopened, *original);
        if (QTest::currentTestFailed())
            return;

        const CPlateData* plate = reopened->plates()->at(0);
        int unmeasured = 0;
        // A well counts as unmeasured when not one analyte has a raw signal value in it. A stored
        // 0 is a value and makes the list non-empty, so a reader that filled the gaps with 0 would
        // bring the count below the expected number.
        for (const CWellLocation& location : plate->wellLocations()) {
            const CWellData well = plate->well(location);
            bool hasSignal = false;
            for (int id : reopened->analytes()->ids())
                hasSignal = hasSignal || !well.rawSignalValues(id).isEmpty();
            unmeasured += !hasSignal;
        }
        QCOMPARE(unmeasured, unmeasuredWells);
    }

    // A signal stored as NaN reads back as NaN; a file that stored 0 for a well without the signal
    // keeps its 0; the value the writer stores for a missing signal leaves the signal missing.
    void storedSignalValues()
    {
        double missing;
        // This bit pattern is a quiet NaN with its own low bits, which set it apart from the plain
        // qNaN() used beside it. Comparing values cannot tell two NaNs apart, only their bits can,
        // so it is copied with memcpy and not converted from the integer.
        const quint64 missingBits = 0x7ff800006d697373;
        std::memcpy(&missing, &missingBits, sizeof missing);
        // After two indexes and the signal name come the values in well order: A1 gets 0, A2 NaN,
        // A3 25 and A4 the missing marker. Four values are enough for a 96-well plate; the list
        // may be shorter than the plate.
        const auto test
            = read(smallFile({ chunk(14, { 0, 0, QStringLiteral("Count"), 0.0, qQNaN(), 25.0, missing }) }));
        QVERIFY(test);
        const CPlateData* plate = test->plates()->at(0);
        const int analyte = test->analytes()->idAt(0);
        // Comparing the whole map shows that the 0 is really stored. Asking for value("Count")
        // would also give 0 if the signal were absent.
        QCOMPARE(plate->well(CWellLocation(0, 0)).rawSignalValues(analyte),
            (QMap<QString, double> { { QStringLiteral("Count"), 0.0 } }));
        // The default of QMap::value for a double is 0, so a NaN here can only come from a stored
        // entry.
        QVERIFY(std::isnan(
            plate->well(CWellLocation(0, 1)).rawSignalValues(analyte).value(QStringLiteral("Count"))));
        QCOMPARE(
            plate->well(CWellLocation(0, 2)).rawSignalValues(analyte).value(QStringLiteral("Count")), 25.0);
        QVERIFY(plate->well(CWellLocation(0, 3)).rawSignalValues(analyte).isEmpty());
    }

    // A test without analytes, as a Bio-Plex sheet with an empty analyte row gives: its wells keep
    // their sample ids, run status and groups.
    void testWithoutAnalytes_data()
    {
        QTest::addColumn<bool>("withWellResults");
        QTest::newRow("results") << true;
        QTest::newRow("template") << false;
    }

    void testWithoutAnalytes()
    {
        QFETCH(bool, withWellResults);
        const auto original = newTest(m_policy);
        CPlates* plates = original->plates();
        const int plate = plates->addDefault();
        plates->setPlateSize(plate, CPlateData::Plate96);
        const CReplicateData single(1, 0, 0.0, 1, 1.0, false);
        plates->groupWells(
            plate, block(0, 4, 0, 1), CGroupData::Standard, single, QStringLiteral("Standard"));
        plates->groupWells(plate, block(0, 4, 1, 1), CGroupData::Unknown, single, QStringLiteral("Unknown"));
        // The block spans columns 1 and 2, the wells of both groups above. The id is made of row
        // and column counted from 0, so B2 gets "S11".
        for (const CWellLocation& well : block(0, 4, 0, 2)) {
            plates->setRunStatus(plate, well, 1);
            plates->setSampleId(plate, well, QStringLiteral("S%1%2").arg(well.row()).arg(well.column()));
        }
        const auto reopened = read(written(original.data(), withWellResults));
        QVERIFY(reopened);
        QCOMPARE(reopened->analytes()->count(), 0);
        compareTests(*reopened, *original, withWellResults);
        const CWellData b2 = reopened->plates()->at(0)->well(CWellLocation(1, 1));
        QCOMPARE(b2.sampleId(), QStringLiteral("S11"));
        // Run status counts as a well result, so a template loses it, while the sample id checked
        // above belongs to the layout and stays in both rows.
        QCOMPARE(b2.runStatus(), withWellResults ? 1 : 0);
    }

    // A file is a template only when it holds no well results, whatever its header says: results
    // read into a template would be dropped by its next save.
    void kindFollowsWhatTheFileHolds_data()
    {
        QTest::addColumn<bool>("templateHeader");
        QTest::addColumn<bool>("withResults");
        QTest::addColumn<bool>("isTemplate");
        QTest::newRow("template header, well results") << true << true << false;
        QTest::newRow("template header, layout only") << true << false << true;
        QTest::newRow("results header, well results") << false << true << false;
    }

    void kindFollowsWhatTheFileHolds()
    {
        QFETCH(bool, templateHeader);
        QFETCH(bool, withResults);
        QFETCH(bool, isTemplate);
        // The second argument of headerBlock is the template flag. It is set independently of the
        // chunks that follow, so header and contents can contradict each other.
        QByteArray file = header(headerBlock(false, templateHeader, QStringLiteral("Generic"), 1, 1, 0));
        file += chunk(7, { 96 }) + chunk(12, { 0, QStringLiteral("S-1") });
        // Chunk 9 gives A1 the response 812.5 and chunk 24 gives it run status 1. These are the
        // well results that make the reader ignore a template flag; the sample id in chunk 12 does
        // not, as the "layout only" row shows.
        if (withResults)
            file += chunk(9, { 0, 0, 812.5 }) + chunk(24, { 0, 1 });
        file += endChunk();
        const auto test = read(file);
        QVERIFY(test);
        QCOMPARE(test->isTemplate(), isTemplate);

        // Saved where it came from, and reopened: the results are still there.
        test->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
        // The command pushed above belongs to the undo stack and leaves it not clean, so the save
        // runs on a test with a pending change.
        QVERIFY(test->save());
        // The save goes through the same policy, so the new bytes are found in its map under the
        // test's own URL.
        const auto saved = read(m_policy->files.value(test->url()), nullptr, test->url());
        QVERIFY(saved);
        QCOMPARE(saved->isTemplate(), isTemplate);
        const CWellData a1 = saved->plates()->at(0)->well(CWellLocation(0, 0));
        QCOMPARE(a1.sampleId(), QStringLiteral("S-1"));
        // Had the test been taken for a template, the save would have left out the response and
        // this would read 0 instead of 812.5.
        QCOMPARE(a1.response(saved->analytes()->idAt(0)), withResults ? 812.5 : 0.0);
        QCOMPARE(a1.runStatus(), withResults ? 1 : 0);
    }

    // The baseline is the file written from the first reopened test, not from the original,
    // because the first reading may fill in values the original did not have. From then on,
    // reading and writing must give identical bytes.
    void savingAReopenedTestIsStable()
    {
        const auto original = sampleTest(m_policy);
        const auto once = read(written(original.data()));
        QVERIFY(once);
        const QByteArray first = written(once.data());
        const auto twice = read(first);
        QVERIFY(twice);
        const QList<Chunk> before = chunksOf(first);
        const QList<Chunk> after = chunksOf(written(twice.data()));
        // The sizes must match before the loop, which uses one index for both lists.
        QCOMPARE(after.size(), before.size());
        // By bytes: a NaN value is never equal to itself.
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(after.at(i).id, before.at(i).id);
            QCOMPARE(after.at(i).payload, before.at(i).payload);
        }
        // The loop narrows a difference down to one chunk; this last comparison also covers the
        // bytes outside the chunks, such as the header.
        QCOMPARE(written(twice.data()), first);
    }

    void reopenedCurvesFitFromTheirPoints()
    {
        const auto original = sampleTest(m_policy);
        const auto reopened = read(written(original.data()));
        QVERIFY(reopened);
        // The id is taken from the reopened test but also used to ask the original, so the first
        // analyte must have the same id in both.
        const int analyte = reopened->analytes()->idAt(0);
        // One standard is a group on a plate, the other an external standard, so both sources of
        // curve points are covered.
        for (const QString& group : { QStringLiteral("Std A"), QStringLiteral("Ext: Std X") }) {
            const StandardCurve before = original->plates()->standardCurve(group, CCurveFit::FourPL, analyte);
            const StandardCurve after = reopened->plates()->standardCurve(group, CCurveFit::FourPL, analyte);
            // Two empty lists would compare as equal, so the points must be there before the
            // comparisons mean anything.
            QVERIFY(!after.responses().isEmpty());
            QCOMPARE(after.responses(), before.responses());
            QCOMPARE(after.concentrations(), before.concentrations());
            QCOMPARE(after.replicateCounts(), before.replicateCounts());
        }
    }

    void sizesAndDefaults_data()
    {
        QTest::addColumn<int>("wellCount");
        QTest::addColumn<int>("sizeCode");
        QTest::newRow("96") << 96 << 0;
        QTest::newRow("384") << 384 << 1;
        // A well count that is neither 96 nor 384 is not an error: 100 wells give size code 0, the
        // same as 96.
        QTest::newRow("other") << 100 << 0;
    }

    void sizesAndDefaults()
    {
        QFETCH(int, wellCount);
        QFETCH(int, sizeCode);
        // Odd format bytes are accepted; no chunk 34, so the name becomes the original name.
        QByteArray file = header(1, 1, 0);
        // The two bytes are changed after header() has finished the block, and the file must still
        // open with the rest of the header as it was.
        file[4] = 7;
        file[5] = 3;
        file += chunk(0, { QStringLiteral("IFN-g") }) + chunk(7, { wellCount }) + endChunk();
        const auto test = read(file);
        QVERIFY(test);
        QCOMPARE(test->plates()->at(0)->plateSize(), sizeCode);
        const CAnalyteData* analyte = test->analytes()->byId(test->analytes()->idAt(0));
        QCOMPARE(analyte->originalName(), QStringLiteral("IFN-g"));
    }

    void namesThatAreEachOthersDefaults()
    {
        QByteArray file = header(0, 3, 2);
        // The stored names are of the kind that plates get by default, but on other plates. Naming
        // the plates one by one could therefore meet a name that a later plate still holds. Here
        // the first plate takes "Plate 3", the second may not repeat it and ends as "Plate 2", and
        // the third becomes "Plate 1".
        file += chunk(3, { QStringLiteral("Plate 3"), QStringLiteral("Plate 3"), QStringLiteral("Plate 1") });
        // The two experiments swap names, which fails if the first is renamed while the second
        // still holds the wanted name.
        file += chunk(17, { QStringLiteral("Experiment 2"), QStringLiteral("Experiment 1") });
        file += endChunk();
        const auto test = read(file);
        QVERIFY(test);
        // A repeated stored name cannot be given twice; that plate gets a name no other plate has.
        QCOMPARE(test->plates()->names(),
            QStringList({ QStringLiteral("Plate 3"), QStringLiteral("Plate 2"), QStringLiteral("Plate 1") }));
        QCOMPARE(test->experiments()->names(),
            QStringList({ QStringLiteral("Experiment 2"), QStringLiteral("Experiment 1") }));
    }

    void failures_data()
    {
        // The columns describe separate outcomes. A file that is not recognised or has no end
        // chunk gives no test and an empty message; damaged data gives no test and an error text;
        // damage after the end chunk keeps the test and still gives an error text.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("keepsTest");
        QTest::addColumn<QString>("message");

        const QString readError = BinaryResultsFactory::readErrorText();
        const QString parseError = BinaryResultsFactory::parseErrorText();
        const QByteArray good = smallFile({ chunk(0, { QStringLiteral("IL-2") }) });

        QTest::newRow("empty file") << QByteArray() << false << QString();
        QByteArray wrongMagic = good;
        wrongMagic[0] = 'X';
        QTest::newRow("magic wrong") << wrongMagic << false << QString();
        // The second argument is the chunk offset and the third the checksum, here a fixed number
        // in place of the computed one.
        QTest::newRow("header checksum wrong")
            << header(headerBlock(false, false, QStringLiteral("Generic"), 1, 1, 1), -1, 0x1234) + endChunk()
            << false << readError;
        QTest::newRow("header cut short") << good.left(20) << false << readError;
        QByteArray badChunk = smallFile({ rawChunk(0, payloadOf({ QStringLiteral("IL-2") }), 0x0101) });
        QTest::newRow("chunk checksum wrong before the end") << badChunk << false << readError;
        QTest::newRow("no end chunk")
            << smallFile({ chunk(0, { QStringLiteral("IL-2") }) }, false) << false << QString();
        // The end chunk marks the point from which the test is kept: the same damage before it
        // costs the whole test, after it only a message is added.
        QTest::newRow("chunk checksum wrong after the end")
            << good + rawChunk(30, payloadOf({ QStringLiteral("x") }), 0x0101) << true << readError;
        QTest::newRow("unknown chunks are passed over")
            << smallFile({ chunk(13, { 1, 2 }), chunk(500, { QStringLiteral("later") }) }) << true
            << QString();
        QTest::newRow("chunk after the end is applied")
            << good + chunk(30, { QStringLiteral("late") }) << true << QString();

        // Hostile files: every count, length, index and type is checked.
        QTest::newRow("analyte count beyond limit")
            << header(BinaryResultsFactory::maxAnalytes + 1, 0, 0) + endChunk() << false << parseError;
        // Apart from the fixed limits, counts are held against the size of the file: 150 plates
        // cannot be described by a header and an end chunk.
        QTest::newRow("plate count beyond the file") << header(0, 150, 0) + endChunk() << false << parseError;
        QTest::newRow("negative experiment count") << header(0, 0, -1) + endChunk() << false << parseError;
        QTest::newRow("chunk offset beyond the file")
            << header(headerBlock(false, false, QStringLiteral("Generic"), 0, 0, 0), 4000) << false
            << parseError;
        QTest::newRow("chunk offset inside the header")
            << header(headerBlock(false, false, QStringLiteral("Generic"), 0, 0, 0), 4) + endChunk() << false
            << parseError;
        QByteArray longChunk = smallFile({ chunk(0, { QStringLiteral("IL-2") }) });
        // The integer at byte 8 of the header says where the chunks begin, so this changes a byte
        // in the first chunk, the one with the plate sizes. With 0x7f there its length reaches
        // past the end of the file.
        longChunk[int(readInt(longChunk, 8)) + 3] = char(0x7f);
        QTest::newRow("chunk length beyond the file") << longChunk << false << parseError;
        QTest::newRow("chunk cut short") << good.left(good.size() - 20) << false << parseError;
        // The payload consists of the value count alone, 2147483647, with no values after it. It
        // has to be refused by comparing the count with the bytes left.
        QTest::newRow("value count beyond the payload")
            << smallFile({ rawChunk(0, QByteArray::fromHex("7fffffff")) }) << false << parseError;
        // Type 11 is a QStringList in the QVariant stream. The outer count of 1 is correct, so the
        // check has to reach the list's own count of 2147483632.
        QTest::newRow("string list count beyond the payload")
            << smallFile({ rawChunk(22, oneRawValue(11, QByteArray::fromHex("7ffffff0"))) }) << false
            << parseError;
        // A user type carries its type name in the stream, here a length of 4 and four letters.
        // The reader accepts only the value types it knows and must refuse this one.
        QTest::newRow("user type value")
            << smallFile({ rawChunk(23, oneRawValue(127, QByteArray::fromHex("00000004") + "Evil")) })
            << false << parseError;
        QTest::newRow("int where a name is expected")
            << smallFile({ chunk(0, { 5 }) }) << false << parseError;
        // Values are not converted: "12" would turn into a number, but the file is refused because
        // the stored type is text.
        QTest::newRow("text where a bead id is expected")
            << smallFile({ chunk(2, { QStringLiteral("12") }) }) << false << parseError;
        // The file has one plate, so index 0 is the only valid one. The same holds for the analyte
        // index 1 in chunk 15 and the experiment index 1 in chunk 21 below.
        QTest::newRow("plate index out of range")
            << smallFile({ chunk(9, { 1, 0, 1.0 }) }) << false << parseError;
        QTest::newRow("negative plate index")
            << smallFile({ chunk(12, { -1, QStringLiteral("S") }) }) << false << parseError;
        QTest::newRow("analyte index out of range")
            << smallFile({ chunk(15, { 0, 1, true }) }) << false << parseError;
        QTest::newRow("experiment index out of range")
            << smallFile({ chunk(21, { 1, 0, QStringLiteral("Std"), QColor(Qt::red), 0, qlonglong(0) }) })
            << false << parseError;
        // Chunk 21 holds the experiment, the curve, the standard's name, a colour, the fit option
        // and a 64-bit count of sample groups, followed by their names. These rows break one of
        // the fields at a time.
        QTest::newRow("curve index out of range")
            << smallFile({ chunk(21, { 0, 3, QStringLiteral("Std"), QColor(Qt::red), 0, qlonglong(0) }) })
            << false << parseError;
        QTest::newRow("fit option out of range")
            << smallFile({ chunk(21, { 0, 0, QStringLiteral("Std"), QColor(Qt::red), 99, qlonglong(0) }) })
            << false << parseError;
        QTest::newRow("negative sample-group count")
            << smallFile({ chunk(21, { 0, 0, QStringLiteral("Std"), QColor(Qt::red), 0, qlonglong(-4) }) })
            << false << parseError;
        // A group chunk holds the plate, the name, the type, a count n, then n well positions and
        // n replicate numbers. A count of 1000 would need 2000 values, and only two follow.
        QTest::newRow("group well count beyond its values")
            << smallFile({ chunk(8, { 0, QStringLiteral("G"), 0, 1000, 1, 1 }) }) << false << parseError;
        QTest::newRow("group type unknown")
            << smallFile({ chunk(8, { 0, QStringLiteral("G"), 7, 1, 0, 1 }) }) << false << parseError;
        QTest::newRow("audit entry count beyond its values")
            << smallFile({ chunk(23, { 3 }) }) << false << parseError;
        QTest::newRow("metadata kind unknown")
            << smallFile({ chunk(22, { 1, QStringLiteral("n"), 9, QStringList() }) }) << false << parseError;
        QTest::newRow("external standard sized wrongly")
            << smallFile({ chunk(36, { QStringLiteral("Ext: S"), 0, 2, 0, 1 }) }) << false << parseError;
    }

    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, keepsTest);
        QFETCH(QString, message);
        QString actual;
        const auto test = read(file, &actual);
        QCOMPARE(bool(test), keepsTest);
        // The text is compared exactly, so a row with an empty string also demands that the reader
        // reports nothing.
        QCOMPARE(actual, message);
    }

    // Unlike a wrong plate or analyte index, which refuses the file, a wrong well position costs
    // only that well. The group lists positions -1, 5 and 96 with numbers 1, 2 and 3; only 5 lies
    // in 0 to 95. The sample id chunk has 100 ids for 96 wells, and the last four have nowhere to
    // go.
    void wellPositionsOutsideThePlateArePassedOver()
    {
        const auto test = read(smallFile({ chunk(8, { 0, QStringLiteral("G"), 0, 3, -1, 5, 96, 1, 2, 3 }),
            chunk(12, QVariantList({ 0 }) + QVariantList(100, QStringLiteral("id"))),
            chunk(
                21, { 0, 0, QStringLiteral("G"), QColor(Qt::red), 1, qlonglong(3), QStringLiteral("G") }) }));
        QVERIFY(test);
        const CPlateData* plate = test->plates()->at(0);
        QCOMPARE(plate->wellsInGroup(plate->group(QStringLiteral("G"))),
            QList<CWellLocation>({ CWellLocation(0, 5) }));
        // Position 5 keeps its own number 2. A skipped position must still use up its number, or
        // the rest of the list would shift and this well would get 1.
        QCOMPARE(plate->well(CWellLocation(0, 5)).replicateGroup(), 2);
        // H12 is position 7 * 12 + 11 = 95, the last that takes an id.
        QCOMPARE(plate->well(CWellLocation(7, 11)).sampleId(), QStringLiteral("id"));
        // Three sample groups announced, one stored, no colours: one group with an invalid colour.
        const CExperimentData* experiment = test->experiments()->at(0);
        QCOMPARE(experiment->sampleGroups(0), QStringList({ QStringLiteral("G") }));
    }

    void emptyUrlChangesNothing()
    {
        // No policy is set here, as an empty URL must end the call before anything is opened.
        // Cancelling a reader with nothing to do must not leave it marked as cancelled.
        BinaryResultsFactory reader;
        reader.extractResults(QUrl());
        QVERIFY(!reader.test());
        QVERIFY(reader.message().isEmpty());
        reader.cancel();
        QVERIFY(!reader.isCancelled());
    }

    // A file built by hand, byte by byte, outside the program's writer.
    void handmadeFile()
    {
        // In the round trips a mistake shared by writer and reader would cancel out. This fixture
        // ties the reader to fixed bytes, so the literal values below must change only if the
        // format does.
        QFile file(QStringLiteral(TOVIRA_TEST_DATA_DIR "/binary/ok-handmade.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString message;
        const auto test = read(file.readAll(), &message);
        QVERIFY(test);
        QVERIFY(message.isEmpty());
        QCOMPARE(test->analytes()->names(), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
        QCOMPARE(test->description(), QStringLiteral("desc"));
        const CPlateData* plate = test->plates()->at(0);
        QCOMPARE(plate->plateSize(), int(CPlateData::Plate96));
        const QList<CWellLocation> group = plate->wellsInGroup(plate->group(QStringLiteral("Std")));
        QCOMPARE(group,
            QList<CWellLocation>(
                { CWellLocation(0, 0), CWellLocation(1, 0), CWellLocation(2, 0), CWellLocation(3, 0) }));
        QCOMPARE(plate->well(CWellLocation(2, 0)).replicateGroup(), 2);
        QCOMPARE(plate->well(CWellLocation(1, 1)).response(test->analytes()->idAt(0)), 130.0);
        QCOMPARE(test->auditTrail()->count(), 1);
        // The value before the change comes back as a QVariant holding a double, not as text.
        QCOMPARE(test->auditTrail()->entry(0).before(), QVariant(1.5));
        QVERIFY(test->auditTrail()->entry(0).isSigned());
        QCOMPARE(test->plates()->externalStandards().keys(), QStringList({ QStringLiteral("Ext: X") }));
        const CExperimentData* experiment = test->experiments()->at(0);
        QCOMPARE(experiment->curveCount(), 2);
        // The second curve refers to its standard by name, and that name is the key of the
        // external standard checked above.
        QCOMPARE(experiment->curves().at(1).standardName(), QStringLiteral("Ext: X"));
        QCOMPARE(experiment->sampleGroupColors(0), QList<QColor>({ QColor(4, 5, 6) }));
    }

    // Inputs that once broke the reader or the fuzzer kept; each is read without harm.
    void regressionFixtures()
    {
        const QDir folder(QStringLiteral(TOVIRA_TEST_DATA_DIR "/binary"));
        const QStringList names = folder.entryList({ QStringLiteral("*.bin") }, QDir::Files);
        // The folder also holds ok-handmade.bin, so more than one name means that at least one
        // other input was found. Otherwise a wrong path or an emptied folder would let the loop
        // pass without testing anything.
        QVERIFY(names.size() > 1);
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The result is ignored on purpose, since an input may be refused or accepted; what
            // counts is that the call returns.
            read(file.readAll());
        }
    }

    // A stored group brings its wells, their numbers and nothing else: a file without well values
    // leaves every analyte's expected concentration and dilution factor at its default, unstored.
    void storedGroupsAddNoValues()
    {
        QByteArray file = header(headerBlock(false, true, QStringLiteral("Generic"), 3, 1, 0));
        file += chunk(0, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        // Positions 0, 12 and 24 are A1, B1 and C1 on a plate of 12 columns. The numbers 1, 1, 2
        // make A1 and B1 one replicate set and leave C1 alone in set 2.
        file += chunk(7, { 96 }) + chunk(8, { 0, QStringLiteral("Std"), 0, 3, 0, 12, 24, 1, 1, 2 });
        file += endChunk();
        const auto test = read(file);
        QVERIFY(test);
        const CPlateData* plate = test->plates()->at(0);
        const QList<CWellLocation> members { CWellLocation(0, 0), CWellLocation(1, 0), CWellLocation(2, 0) };
        QCOMPARE(plate->wellsInGroup(plate->group(QStringLiteral("Std"))), members);
        // The list of replicate wells leaves out the well that was asked for, so A1 gives only B1.
        QCOMPARE(plate->replicateWells(CWellLocation(0, 0)), QList<CWellLocation>({ CWellLocation(1, 0) }));
        QCOMPARE(plate->well(CWellLocation(2, 0)).replicateGroup(), 2);
        for (const CWellLocation& well : members) {
            const CWellData data = plate->well(well);
            // The maps must be empty, because the getters below return the defaults 0 and 1 for an
            // absent entry and could not show whether such a value had been stored.
            QVERIFY(data.expectedConcentrations().isEmpty());
            QVERIFY(data.dilutionFactors().isEmpty());
            for (const int analyte : test->analytes()->ids()) {
                QCOMPARE(data.expectedConcentration(analyte), 0.0);
                QCOMPARE(data.dilutionFactor(analyte), 1.0);
            }
        }
    }

    // Expected concentrations, dilution factors and sample ids go to a well's whole replicate set,
    // well after well, so every member of a set ends with the value of the set's last well in the
    // plate's list; a well of no set keeps its own.
    void replicateSetsEndWithTheirLastWell_data()
    {
        QTest::addColumn<int>("chunkId");
        QTest::newRow("expected concentrations") << 10;
        QTest::newRow("dilution factors") << 11;
        QTest::newRow("sample ids") << 12;
    }

    void replicateSetsEndWithTheirLastWell()
    {
        QFETCH(int, chunkId);
        // Set 1: A1, A2, B1, C3 (positions 0, 1, 12, 26); set 2: D1, D2 (36, 37); A5 (4) in none.
        const QList<int> positions { 0, 1, 12, 26, 36, 37, 4 };
        const QList<int> numbers { 1, 1, 1, 1, 2, 2, 0 };
        QVariantList group { 0, QStringLiteral("Std"), 0, int(positions.size()) };
        for (int p : positions)
            group << p;
        for (int n : numbers)
            group << n;
        // The values start with the plate index; concentrations and dilution factors also need an
        // analyte index, whereas a sample id belongs to the well itself.
        QVariantList values { 0 };
        if (chunkId != 12)
            values << 0;
        // Starting at 2 keeps the numbers clear of the defaults, 0 for a concentration and 1 for a
        // dilution factor, so a value that was not applied cannot pass for a stored one.
        for (int k = 0; k < 96; ++k) {
            if (chunkId == 12)
                values << QStringLiteral("S%1").arg(k);
            else
                values << 2.0 + k;
        }
        // The group chunk comes before the values, so the replicate sets are known when the values
        // arrive. Set 1 then receives 2, 3, 14 and 28 in turn, from positions 0, 1, 12 and 26, and
        // ends with 28 in all four wells.
        const auto test = read(smallFile({ chunk(8, group), chunk(chunkId, values) }));
        QVERIFY(test);
        const CPlateData* plate = test->plates()->at(0);
        const int analyte = test->analytes()->idAt(0);
        // Turns the three kinds of value into text, so that the same comparisons serve every row.
        const auto valueAt = [&](int position) {
            const CWellData well = plate->well(plate->wellLocationAt(position));
            if (chunkId == 10)
                return QString::number(well.expectedConcentration(analyte));
            if (chunkId == 11)
                return QString::number(well.dilutionFactor(analyte));
            return well.sampleId();
        };
        const QString lastOfFirstSet = chunkId == 12 ? QStringLiteral("S26") : QString::number(2.0 + 26);
        const QString lastOfSecondSet = chunkId == 12 ? QStringLiteral("S37") : QString::number(2.0 + 37);
        for (int position : { 0, 1, 12, 26 })
            QCOMPARE(valueAt(position), lastOfFirstSet);
        for (int position : { 36, 37 })
            QCOMPARE(valueAt(position), lastOfSecondSet);
        // A5 has replicate number 0 and H12 is in no group; both keep the value stored at their
        // own position, 6 and 97 for the numeric chunks.
        QCOMPARE(valueAt(4), chunkId == 12 ? QStringLiteral("S4") : QString::number(2.0 + 4));
        QCOMPARE(valueAt(95), chunkId == 12 ? QStringLiteral("S95") : QString::number(2.0 + 95));
    }

    // Groups stored under the name of a group on another plate each get a name of their own, as the
    // manager names them one after another; wells of the group's own plate join it.
    void groupsOfOneNameOnTwoPlates()
    {
        // Plates of 384 wells are needed because the second one takes 300 groups of one well each.
        QByteArray file = header(1, 2, 0) + chunk(7, { 384, 384 });
        file += chunk(8, { 0, QStringLiteral("G"), 2, 1, 0, 1 });
        // The first of these finds "G" taken by the other plate and becomes "G 1". The next "G"
        // does not join it, since the group on this plate now has another name, so it becomes "G
        // 2", and so on up to "G 300".
        for (int g = 0; g < 300; ++g)
            file += chunk(8, { 1, QStringLiteral("G"), 2, 1, g, 1 });
        // Stored last, after the 300 others, this chunk must still find the group of its own plate
        // and add A2 to it without making a new one.
        file += chunk(8, { 0, QStringLiteral("G"), 2, 1, 1, 1 });
        file += endChunk();
        const auto test = read(file);
        QVERIFY(test);
        QStringList expected { QStringLiteral("G") };
        for (int g = 1; g <= 300; ++g)
            expected << QStringLiteral("G %1").arg(g);
        QCOMPARE(test->plates()->groupNames(), expected);
        const CPlateData* first = test->plates()->at(0);
        const CPlateData* second = test->plates()->at(1);
        // Position 299 belongs to the last pass of the loop, so it shows that names and wells
        // stayed in step over the whole run.
        QCOMPARE(second->well(second->wellLocationAt(299)).group().name(), QStringLiteral("G 300"));
        QCOMPARE(first->wellsInGroup(first->group(QStringLiteral("G"))),
            QList<CWellLocation>({ CWellLocation(0, 0), CWellLocation(0, 1) }));
    }
};

// Supplies main with an application object and runs the slots above. The moc file has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestBinaryResultsFactory)
#include "tst_binaryresultsfactory.moc"
