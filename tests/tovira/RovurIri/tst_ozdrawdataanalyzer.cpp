/*
 * Writes raw data files to a temporary directory, some whole, some damaged and some crafted, runs
 * them through a RovurIriFactory and checks the test or the message that comes out. In the success
 * cases the values are held against a reference computed outside the factory's run, so that wells
 * analysed at once on a shared Nimbro cannot differ from wells analysed alone. The cases that act
 * in the middle of a run do so from the factory's progress signal, connected directly. The
 * algorithm configuration is set up once, before the first case, and is shared by the factories; a
 * factory itself serves one file.
 */
#include "AnalysisParams.h"
#include "CAnalytes.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "HandBuiltBytes.h"
#include "Nimbro.h"
#include "OzdCraftedShapes.h"
#include "OzdRawDataAnalyzer.h"
#include "RawDataFileGenerator.h"
#include "RovurIriFactory.h"
#include "RovurIriLimits.h"
#include "SequentialWellValues.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace InstrumentFiles;

// The cases share one directory, so each writes under file names of its own; a reused name would
// replace the file of another case.
class tst_OzdRawDataAnalyzer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before the other slots. It must stay first, since
    // factory() hands out the m_instrument that it creates.
    void initTestCase();
    void analysesEveryWellInBatches();
    void plateCountMismatch();
    void damagedRecordMessage();
    void fileCutAfterPreScan();
    void arrayThatDoesNotExpand_data();
    void arrayThatDoesNotExpand();
    void cancelDuringABatch();
    void onePoolThreadDoesNotDeadlock();
    void plateTypeNames();
    void headerOfTheMostLines();
    void craftedLongRecords_data();
    void craftedLongRecords();

private:
    // Gives a fresh factory for each run, so that no test, message or cancelled state carries over
    // from an earlier one. Only the instrument configuration is shared.
    QSharedPointer<RovurIriFactory> factory() const;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString templateXml(int plates) const;
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QSharedPointer<CInstrumentConfigurationFile> m_instrument;
};

void tst_OzdRawDataAnalyzer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The display name and version set here show up in results: the read error message opens with
    // "Tovira", and the analysis version of a finished test is expected to be 1.2.2.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.2"));
    m_instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    m_instrument->setAlgorithmConfigFileLocation(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
}

QSharedPointer<RovurIriFactory> tst_OzdRawDataAnalyzer::factory() const
{
    auto f = QSharedPointer<RovurIriFactory>::create();
    f->setInstrumentConfiguration(m_instrument);
    f->setUserConfiguration(QSharedPointer<CUserConfigurationFile>::create());
    return f;
}

// Builds a template of plates named P1, P2 and so on, each of 96 wells. The number of plates
// decides which plate indexes a raw data file may use.
QString tst_OzdRawDataAnalyzer::templateXml(int plates) const
{
    QList<PlateSpec> specs;
    for (int i = 0; i < plates; ++i)
        specs << standardPlate(QStringLiteral("P%1").arg(i + 1), 96, false);
    return QString::fromUtf8(documentXml(specs, {}));
}

void tst_OzdRawDataAnalyzer::analysesEveryWellInBatches()
{
    QList<RawWell> wells;
    // Wells 0 to 95 go to the first plate and 96 to 119 to wells 0 to 23 of the second. The event
    // rate cycles through 50 to 110 in steps of 10, so well 0 gets 50 and well 6 gets 110, which
    // the last check relies on. Well 7 has no bins at all and well 9 only 1000, while the others
    // have 20000.
    for (int i = 0; i < 120; ++i)
        wells << RawWell { i < 96 ? 0 : 1, i % 96, 50.0 + 10.0 * (i % 7),
            i == 7       ? 0
                : i == 9 ? 1000
                         : 20000,
            1 };
    QVERIFY(writeRawDataFile(path("run.ozd"), templateXml(2), wells));

    auto f = factory();
    // The spy must be attached before extractResults, which emits the progress while it runs.
    QSignalSpy spy(f.data(), &ResultsFactory::progress);
    f->extractResults(QUrl::fromLocalFile(path("run.ozd")));
    QVERIFY2(f->test(), qPrintable(f->message()));
    QVERIFY(f->message().isEmpty());
    const QSharedPointer<CTest> test = f->test();
    QCOMPARE(test->dataType(), QStringLiteral("RovurIRI"));
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("SN-1"));
    QCOMPARE(test->analysisVersion(), QStringLiteral("1.2.2"));
    // Keeps only the reports whose maximum is the 120 wells; a report counted against another
    // maximum would mix in unrelated numbers.
    const QList<int> processed = [&spy] {
        QList<int> values;
        for (const QList<QVariant>& args : spy)
            if (args.at(1).toInt() == 120)
                values << args.at(0).toInt();
        return values;
    }();
    // Progress is reported after 50 and 100 wells and ends at 120, so the last batch is a partial
    // one of 20 wells.
    QVERIFY(processed.contains(50));
    QVERIFY(processed.contains(100));
    QCOMPARE(processed.last(), 120);

    const int analyte = test->analytes()->idAt(0);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateType(), QStringLiteral("Round"));
    // A well without bins does not fail the run. It is kept with run status 2, a response of 0 and
    // an outlier reason, and its scan time is 0.
    const CWellData empty = plate->wellAt(7);
    QCOMPARE(empty.runStatus(), 2);
    QCOMPARE(empty.response(analyte), 0.0);
    QVERIFY(empty.isOutlier(analyte));
    QCOMPARE(empty.outlierReason(analyte), QStringLiteral("Wellscan Failed"));
    QCOMPARE(empty.rawSignalValues(analyte).value(QStringLiteral("Scan Time (sec)")), 0.0);
    // 10 ms of scan is too short for the extraction: the well is failed, not given what the stages left.
    const CWellData tooShort = plate->wellAt(9);
    QCOMPARE(tooShort.runStatus(), 2);
    QCOMPARE(tooShort.response(analyte), 0.0);
    QVERIFY(tooShort.isOutlier(analyte));
    QCOMPARE(tooShort.outlierReason(analyte), QStringLiteral("Wellscan Failed"));
    // 1000 bins of 10 microseconds make 0.01 s: the failed well still reports how long it was
    // scanned, though its SNR is 0.
    QCOMPARE(tooShort.rawSignalValues(analyte).value(QStringLiteral("Scan Time (sec)")), 1000 * 10 / 1e6);
    QCOMPARE(tooShort.rawSignalValues(analyte).value(QStringLiteral("SNR")), 0.0);
    const CWellData measured = plate->wellAt(3);
    QCOMPARE(measured.runStatus(), 1);
    QVERIFY(measured.response(analyte) > 0.0);
    const QMap<QString, double> raw = measured.rawSignalValues(analyte);
    QCOMPARE(raw.value(QStringLiteral("Response")), measured.response(analyte));
    // 20000 bins of 10 microseconds make 0.2 s.
    QCOMPARE(raw.value(QStringLiteral("Scan Time (sec)")), 20000 * 10 / 1e6);
    QCOMPARE(raw.value(QStringLiteral("Temp.")), 25.0);
    // The start time is stored as a number, in seconds since the epoch, and is compared in UTC so
    // that the time zone of the machine does not matter.
    QCOMPARE(raw.value(QStringLiteral("Start Time")),
        double(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch()));
    // Well 23 of the second plate is the last of the 120, so this shows that the partial batch was
    // analysed too.
    QVERIFY(test->plates()->at(1)->wellAt(23).runStatus() == 1);
    // The wells ran at once on one shared Nimbro; each must come out as when run alone.
    const auto reference = OzdReference::sequentialWellValues(
        path("run.ozd"), QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
    // The size is checked first because value() returns an empty map for a missing well. The loop
    // then covers the empty and the too short well as well as the measured ones.
    QCOMPARE(reference.size(), wells.size());
    for (const RawWell& w : std::as_const(wells))
        QCOMPARE(test->plates()->at(w.plate)->wellAt(w.well).rawSignalValues(analyte),
            reference.value({ w.plate, w.well }));
    // More events per second give a larger response.
    QVERIFY(plate->wellAt(6).response(analyte) > plate->wellAt(0).response(analyte));
}

// A position that does not fit the template ends the run without a test. A plate or well number
// too high gets a message that names the mismatch, whereas a negative plate number counts as a
// damaged file.
void tst_OzdRawDataAnalyzer::plateCountMismatch()
{
    // Plate numbers start at 0, so a record on plate 1 needs two plates where the template has
    // one.
    QVERIFY(writeRawDataFile(path("plates.ozd"), templateXml(1), { RawWell { 0, 0 }, RawWell { 1, 0 } }));
    auto f = factory();
    f->extractResults(QUrl::fromLocalFile(path("plates.ozd")));
    QVERIFY(!f->test());
    QCOMPARE(f->message(),
        QStringLiteral(
            "This OZD file contains 2 or more plates, but the selected template only has 1. Please edit the "
            "template to add additional plates, or select a different template file"));

    // Well 200 lies beyond the 96 wells of P1, and the message speaks of a 384 well plate.
    QVERIFY(writeRawDataFile(path("wells.ozd"), templateXml(1), { RawWell { 0, 200 } }));
    f = factory();
    f->extractResults(QUrl::fromLocalFile(path("wells.ozd")));
    QVERIFY(!f->test());
    QVERIFY(f->message().startsWith(
        QStringLiteral("Tried to load data from a 384 well plate into plate \"P1\"")));

    QVERIFY(writeRawDataFile(path("negative.ozd"), templateXml(1), { RawWell { -1, 0 } }));
    f = factory();
    f->extractResults(QUrl::fromLocalFile(path("negative.ozd")));
    QVERIFY(!f->test());
    QVERIFY(f->message().endsWith(QStringLiteral("Error Code: 9")));
}

void tst_OzdRawDataAnalyzer::damagedRecordMessage()
{
    QVERIFY(writeRawDataFile(path("cut.ozd"), templateXml(1), { RawWell { 0, 0 }, RawWell { 0, 1 } }));
    QFile file(path("cut.ozd"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Taking 5 bytes off the end leaves the first record whole and the second incomplete. The
    // whole record is not enough for a test: the run fails as one.
    QVERIFY(file.resize(file.size() - 5));
    file.close();
    auto f = factory();
    f->extractResults(QUrl::fromLocalFile(path("cut.ozd")));
    QVERIFY(!f->test());
    QCOMPARE(f->message(),
        QStringLiteral(
            "Tovira encountered an error reading this OZD file. The file may have been modified outside of "
            "the application, or the data has been corrupted. Please try again with a different OZD "
            "File.\n\nError Code: 9"));

    // An empty template with no records gives neither a test nor a message, so a caller cannot
    // take an empty message alone for success.
    QVERIFY(writeRawDataFile(path("notemplate.ozd"), QString(), {}));
    f = factory();
    f->extractResults(QUrl::fromLocalFile(path("notemplate.ozd")));
    QVERIFY(!f->test());
    QVERIFY(f->message().isEmpty());
}

// Records that vanish between the count and the analysis are an error, not a test with wells missing.
void tst_OzdRawDataAnalyzer::fileCutAfterPreScan()
{
    QList<RawWell> wells;
    for (int i = 0; i < 60; ++i)
        wells << RawWell { 0, i };
    const QString file = path("shrinks.ozd");
    QVERIFY(writeRawDataFile(file, templateXml(1), wells));
    // The size is taken before the run, as the slot below cuts the file to three quarters of it.
    const qint64 fullSize = QFileInfo(file).size();
    auto f = factory();
    connect(
        f.data(), &ResultsFactory::progress, f.data(),
        [&](int current, int maximum) {
            // The report of 0 out of 60 comes once the records are counted and before any well is
            // done. The direct connection runs the slot inside the emit, so the file is already
            // shorter when the analysis goes on.
            if (current == 0 && maximum == 60)
                QFile::resize(file, fullSize - fullSize / 4);
        },
        Qt::DirectConnection);
    f->extractResults(QUrl::fromLocalFile(file));
    QVERIFY(!f->test());
    QVERIFY2(f->message().endsWith(QStringLiteral("Error Code: 9")), qPrintable(f->message()));
}

void tst_OzdRawDataAnalyzer::arrayThatDoesNotExpand_data()
{
    QTest::addColumn<bool>("brokenFocus");
    QTest::newRow("well scan") << false;
    QTest::newRow("focus scan") << true;
}

// With check value 0 nothing vouches for the arrays; one that does not expand is a file error, also
// the focus scan, which the analysis does not use.
void tst_OzdRawDataAnalyzer::arrayThatDoesNotExpand()
{
    using namespace HandBuilt;
    QFETCH(bool, brokenFocus);
    QByteArray bytes
        = header(QStringLiteral("TAVIK-SPRAX"), 5, { QStringLiteral("Template: ") + templateXml(1) });
    // Records 0 and 1 are sound and only the third is broken, so the error must also be caught
    // after good records.
    for (int i = 0; i < 3; ++i) {
        Record r;
        r.well = i;
        r.focus = storedZlibBlock(countBytes({ 1, 2, 3 }));
        r.wellScan = storedZlibBlock(countBytes(QList<unsigned short>(2000, 1)));
        // A stored deflate block carries its length twice, the second time complemented. Changing
        // one byte of the length is enough to make the expansion fail, while the size of the
        // record stays the same.
        if (i == 2)
            (brokenFocus ? r.focus : r.wellScan)[8]
                = char(0x07); // the stored block length no longer matches its complement
        r.check = 0;
        bytes += record(r, 5);
    }
    QFile file(path("noexpand.ozd"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    auto f = factory();
    f->extractResults(QUrl::fromLocalFile(path("noexpand.ozd")));
    QVERIFY(!f->test());
    QVERIFY2(f->message().endsWith(QStringLiteral("Error Code: 9")), qPrintable(f->message()));
}

void tst_OzdRawDataAnalyzer::cancelDuringABatch()
{
    QList<RawWell> wells;
    for (int i = 0; i < 150; ++i)
        wells << RawWell { i / 96, i % 96, 80.0, 100000 };
    QVERIFY(writeRawDataFile(path("cancel.ozd"), templateXml(2), wells));
    auto f = factory();
    // The slot captures the plain pointer: a shared pointer held by a connection of the same
    // object would keep the factory alive for good.
    RovurIriFactory* raw = f.data();
    connect(
        raw, &ResultsFactory::progress, raw,
        [raw](int current, int maximum) {
            // Cancels at the first report from 50 up to 99, when a batch is done and more wells
            // are still to come. The slot runs directly, inside extractResults, which would
            // otherwise return before a queued cancel was delivered.
            if (maximum == 150 && current >= 50 && current < 100)
                raw->cancel();
        },
        Qt::DirectConnection);
    f->extractResults(QUrl::fromLocalFile(path("cancel.ozd")));
    QVERIFY(f->isCancelled());
    QCOMPARE(f->message(), QStringLiteral("Cancelled"));
    QVERIFY(!f->test());
}

// The extraction itself takes the only thread of the global pool. If it then waited for wells
// queued on that same pool, they could never start and the task would hang.
void tst_OzdRawDataAnalyzer::onePoolThreadDoesNotDeadlock()
{
    QList<RawWell> wells;
    for (int i = 0; i < 60; ++i)
        wells << RawWell { 0, i };
    QVERIFY(writeRawDataFile(path("pool.ozd"), templateXml(1), wells));
    QThreadPool* global = QThreadPool::globalInstance();
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(1);
    auto f = factory();
    // The task holds its own copy of the shared pointer, so the factory lives as long as the run
    // does.
    QFuture<void> task
        = QtConcurrent::run(global, [f, this] { f->extractResults(QUrl::fromLocalFile(path("pool.ozd"))); });
    // A deadlock never finishes; any run that does finishes well inside the limit.
    QTRY_VERIFY_WITH_TIMEOUT(task.isFinished(), 600000);
    // The global pool belongs to the whole process, so its thread count is put back for the cases
    // that follow.
    global->setMaxThreadCount(before);
    QVERIFY(f->test());
    QCOMPARE(f->test()->plates()->at(0)->wellAt(59).runStatus(), 1);
}

void tst_OzdRawDataAnalyzer::plateTypeNames()
{
    // Lines with another key are skipped, and an empty name between two semicolons is kept, so
    // that the names after it hold their positions.
    QCOMPARE(OzdRawDataAnalyzer::plateTypes({ QStringLiteral("X: 1"), QStringLiteral("PlateTypes: a;;b") }),
        (QStringList { "a", "", "b" }));
    // The key only counts with the space after its colon; without it there are no plate types.
    QVERIFY(OzdRawDataAnalyzer::plateTypes({ QStringLiteral("PlateTypes:a") }).isEmpty());
    CRawDataBinaryFile closed;
    QVERIFY(OzdRawDataAnalyzer::extractTemplateString(closed).isEmpty());
}

// A raw data file may carry as many header lines as its reader takes, and the template among them as
// many entries of test information: the run opens, its header the test's information.
void tst_OzdRawDataAnalyzer::headerOfTheMostLines()
{
    QStringList entries;
    for (int i = 0; i < RovurIriLimits::maxHeaderEntries; ++i)
        entries << QStringLiteral("Note %1: written by the template").arg(i + 1);
    const QString templ
        = QString::fromUtf8(documentXml({ standardPlate(QStringLiteral("P1"), 96, false) }, entries));
    // The generator writes three lines of its own: the serial number, the plate types and the template.
    QStringList lines;
    // Together with the generator's three lines this reaches the limit exactly; one more line
    // would be over it.
    for (int i = 0; i < RovurIriLimits::maxHeaderLines - 3; ++i)
        lines << QStringLiteral("Note %1: written by the run").arg(i + 1);
    QVERIFY(writeRawDataFile(
        path("header.ozd"), templ, { { 0, 0, 80.0, 20000, 0 }, { 0, 1, 40.0, 20000, 0 } }, lines));
    const auto f = factory();
    f->extractResults(QUrl::fromLocalFile(path("header.ozd")));
    const QSharedPointer<CTest> test = f->test();
    QVERIFY2(test, qPrintable(f->message()));
    // The run's lines and the analysis version stand over the template's.
    QCOMPARE(test->headerEntries().size(), RovurIriLimits::maxHeaderLines + 1);
    // Template and run use the same "Note" names, so the ending tells whose text was kept. Two
    // entries come before the run's notes, which puts Note 2 at index 3.
    QCOMPARE(test->headerEntries().at(3), QStringLiteral("Note 2: written by the run"));
    QCOMPARE(test->instrumentSerialNumber(), QStringLiteral("SN-1"));
    QCOMPARE(test->plates()->at(0)->well(CWellLocation(QStringLiteral("A1"))).runStatus(), 1);
}

void tst_OzdRawDataAnalyzer::craftedLongRecords_data()
{
    QTest::addColumn<QList<unsigned short>>("pattern");
    QTest::addColumn<int>("bins");
    // At 10 microseconds a bin, 2000000 bins are a scan of 20 s.
    QTest::newRow("an event in every other 40 us group") << OzdCraftedShapes::burstPattern() << 2000000;
    QTest::newRow("nearly every 40 us group an event") << OzdCraftedShapes::denseEventPattern() << 1000000;
    QTest::newRow("flat") << QList<unsigned short> { 1, 2 } << 2000000;
    // The pattern of 1000 bins lasts 10 ms, of which the first 100 bins, or 1 ms, hold 30 counts
    // and the rest 1. With 1500007 bins it repeats 1500 times and is then cut after 7 bins, so the
    // length is no multiple of the pattern.
    QTest::newRow("bright millisecond in ten") << [] {
        QList<unsigned short> p(1000, 1);
        for (int i = 0; i < 100; ++i)
            p[i] = 30;
        return p;
    }() << 1500007;
}

// Records of a small file that expand to long scans, focus scans as long: every well gets the
// values that the extraction gives the record's bins when the analysis keeps its own copy of them.
void tst_OzdRawDataAnalyzer::craftedLongRecords()
{
    QFETCH(QList<unsigned short>, pattern);
    QFETCH(int, bins);
    const QByteArray bytes = OzdCraftedShapes::expandingRecords(5, bins, bins, pattern);
    // Guards that the file really is small: five records with two scans of 2000000 two-byte counts
    // expand to 40 MB.
    QVERIFY(bytes.size() < 256 * 1024);
    QVERIFY(writeFile(path("crafted.ozd"), bytes));
    auto f = factory();
    f->extractResults(QUrl::fromLocalFile(path("crafted.ozd")));
    QVERIFY2(f->test(), qPrintable(f->message()));

    CRawDataBinaryFile file;
    QVERIFY(file.open(path("crafted.ozd"), CRawDataBinaryFile::Read));
    QStringList texts;
    CFileWellResult record;
    // One record is enough for the reference, since the five are built from the same pattern and
    // length.
    QVERIFY(file.readNextRecord(texts, record));
    QCOMPARE(record.m_wellScanBins.size(), bins);
    AnalysisParams params;
    auto nimbro = QSharedPointer<Nimbro>::create();
    QVERIFY(nimbro->initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &params, false));
    // Set after initialize, which is given the same params. The 10 microseconds are the bin width
    // that the expected scan time below counts with.
    params.AcqBinTime = 10;
    params.AnalysisBinTime = 10;
    const OzdResultProcessor item(nimbro, record, QString());
    const ResponseCalculation expected
        = item.computeResponseFromBins(record.m_wellScanBins, record.m_wellScanBinSizeMicroSeconds);
    // Without this, a reference that failed could agree with wells that failed in the same way,
    // and the comparison would prove nothing.
    QVERIFY(expected.hadBins && !expected.failed);
    QCOMPARE(expected.scanTimeSeconds, bins * 10 / 1e6);

    const int analyte = f->test()->analytes()->idAt(0);
    for (int w = 0; w < 5; ++w) {
        const CWellData well = f->test()->plates()->at(0)->wellAt(w);
        QCOMPARE(well.runStatus(), 1);
        QCOMPARE(well.response(analyte), expected.response);
        const QMap<QString, double> values = well.rawSignalValues(analyte);
        // Walks the keys of the reference only, so a well may carry further values, such as its
        // temperature or start time. Noise, defects and scan time are separate fields of the
        // calculation and are compared by name after the loop.
        for (auto it = expected.statistics.cbegin(); it != expected.statistics.cend(); ++it)
            QCOMPARE(values.value(it.key()), it.value());
        QCOMPARE(values.value(QStringLiteral("Noise")), expected.noise);
        QCOMPARE(values.value(QStringLiteral("Defects")), expected.defectRatio);
        QCOMPARE(values.value(QStringLiteral("Scan Time (sec)")), expected.scanTimeSeconds);
    }
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included after it.
QTEST_MAIN(tst_OzdRawDataAnalyzer)
#include "tst_ozdrawdataanalyzer.moc"
