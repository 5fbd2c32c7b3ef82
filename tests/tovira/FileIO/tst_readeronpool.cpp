/*
 * Runs each results reader through extractOnPool while the calling thread keeps its event loop
 * going, then works with the finished test on the calling thread. The data function writes most of
 * the input files into a temporary directory and pairs each path with a function that makes the
 * matching reader. The test function first compares the thread of the objects gathered by
 * objectsOf, then executes commands, undoes them and counts the signals, so both the ownership by
 * thread and its visible effect are checked.
 */
#include "../Luminex/XPonentExportBuilder.h"
#include "../RovurIri/RawDataFileGenerator.h"
#include "BinaryFileWriter.h"
#include "BinaryResultsFactory.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "GenericInputFactory.h"
#include "LuminexFactory.h"
#include "QAuditTrail.h"
#include "RovurIriFactory.h"
#include "TestFileFixture.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace InstrumentFiles;

// Every reader, run on the global pool the way the program opens a file, hands its test back on the
// thread that asked for it: signals that views and the test's own parts send each other arrive.
class tst_ReaderOnPool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void testComesBackToTheCallersThread_data();
    void testComesBackToTheCallersThread();
};

namespace {

// Holds a function that makes the reader, not the reader itself: a test column needs a copyable
// type, which a std::unique_ptr member would prevent. It also means that the row being run creates
// its own fresh reader.
struct Reading
{
    std::function<std::unique_ptr<ResultsFactory>()> reader;
    QString file;
};

QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration()
{
    auto configuration = QSharedPointer<CInstrumentConfigurationFile>::create();
    configuration->setAlgorithmConfigFileLocation(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
    return configuration;
}

// Serializes the fixture's sample test in memory, so the binary reader is given exactly what the
// writer produces.
QByteArray binaryFile()
{
    const auto test = TestFileFixture::sampleTest(QSharedPointer<CNoSecurityPolicy>::create());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    BinaryFileWriter writer(&buffer);
    writer.write(test.data(), true);
    return bytes;
}

// Saves the workbook under the given path and returns only a marker: "saved" on success, empty on
// failure. The bytes returned are not the workbook.
QByteArray genericWorkbook(const QString& file)
{
    XlWorkbook book;
    book.addSheet("Instructions")->writeStr(0, 0, "Type your values into the analyte sheets.");
    XlWorksheet* info = book.addSheet("Test Info");
    info->writeStr(0, 0, "Executed By");
    info->writeStr(0, 1, "Ann Analyst");
    XlWorksheet* sheet = book.addSheet("IL-6");
    // Fills 8 rows by 12 columns with values that differ in every cell: row 2, column 3 gets 100 *
    // 2 + 3 = 203.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 12; ++column)
            sheet->writeNum(row, column, 100.0 * row + column);
    }
    return book.save(file) ? QByteArray("saved") : QByteArray();
}

// The test and every object it holds, shared ones included.
QList<QObject*> objectsOf(const CTest& test)
{
    // The const_cast only serves the list's element type; the caller asks the objects for their
    // thread and class name and changes nothing.
    QList<QObject*> objects { const_cast<CTest*>(&test) };
    objects += test.findChildren<QObject*>();
    // findChildren follows parent links only, so objects that may live outside that tree are
    // fetched through their accessors. One that is also a child is merely checked twice.
    objects << test.plates()->plateGroupRegistry() << test.plates()->externalStandardGroupRegistry();
    objects << test.userConfiguration().data() << test.instrumentConfiguration().data();
    // A policy that is no QObject has no thread of its own; the cast then gives null and it is
    // left out.
    if (auto* policy = dynamic_cast<QObject*>(test.securityPolicy().data()))
        objects << policy;
    return objects;
}

} // namespace

// Needed before addColumn<Reading>, and outside the unnamed namespace because it specializes a Qt
// template.
Q_DECLARE_METATYPE(Reading)

void tst_ReaderOnPool::testComesBackToTheCallersThread_data()
{
    QTest::addColumn<Reading>("reading");

    // Each input is written before its row is added. A failed QVERIFY leaves this function at
    // once, so no later row is added.
    QVERIFY(writeFile(path("test.tovira"), binaryFile()));
    QTest::newRow("Tovira test file")
        << Reading { [] { return std::make_unique<BinaryResultsFactory>(); }, path("test.tovira") };

    const QList<PlateSpec> plates { standardPlate(QStringLiteral("One"), 96, true) };
    // The .ozr and .ozt files get the same compressed document, so these two rows differ in the
    // file extension alone.
    QVERIFY(writeFile(path("run.ozr"), qCompress(documentXml(plates, {}))));
    QVERIFY(writeFile(path("run.ozt"), qCompress(documentXml(plates, {}))));
    QList<RawWell> wells;
    for (int well = 0; well < 24; ++well)
        wells << RawWell { 0, well, 80.0, 4000, 0 };
    const QString rawTemplate
        = QString::fromUtf8(documentXml({ standardPlate(QStringLiteral("Raw"), 96, false) }, {}));
    QVERIFY(writeRawDataFile(path("run.ozd"), rawTemplate, wells));
    for (const char* file : { "run.ozr", "run.ozt", "run.ozd" }) {
        QTest::newRow(file) << Reading { [] { return std::make_unique<RovurIriFactory>(); },
            path(QString::fromLatin1(file)) };
    }

    QVERIFY(writeFile(path("export.csv"), xponenttest::twoPlateExport().bytes()));
    QTest::newRow("xPONENT export") << Reading { [] { return std::make_unique<LuminexFactory>(); },
        path("export.csv") };
    // This input comes from the test data directory; the other rows generate theirs.
    QTest::newRow("Bio-Plex workbook") << Reading { [] { return std::make_unique<LuminexFactory>(); },
        QStringLiteral(TOVIRA_TEST_DATA_DIR "/bioplex/bioplex.xls") };

    QVERIFY(!genericWorkbook(path("generic.xlsx")).isEmpty());
    QTest::newRow("generic input") << Reading { [] { return std::make_unique<GenericInputFactory>(); },
        path("generic.xlsx") };
}

void tst_ReaderOnPool::testComesBackToTheCallersThread()
{
    QFETCH(Reading, reading);
    std::unique_ptr<ResultsFactory> reader = reading.reader();
    // Both configurations are created on this thread and handed over before the task starts. They
    // are among the objects checked below.
    reader->setInstrumentConfiguration(instrumentConfiguration());
    reader->setUserConfiguration(QSharedPointer<CUserConfigurationFile>::create());
    // As the program does: the GUI thread goes on with its events while the task runs. Waiting on
    // the future instead could run the task on this thread.
    const QFuture<void> future = reader->extractOnPool(QUrl::fromLocalFile(reading.file));
    // Processes events while it polls, for at most 120000 ms, which is two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 120000);
    const QSharedPointer<CTest> test = reader->test();
    QVERIFY2(test, qPrintable(reader->message()));
    // The shared pointer keeps the test alive, so the checks below show that it works without its
    // reader.
    reader.reset();

    for (QObject* object : objectsOf(*test))
        QVERIFY2(object->thread() == QThread::currentThread(), object->metaObject()->className());

    // An edit and its undo: the test hears its own undo stack and analyte manager.
    QSignalSpy changed(test.data(), &CTest::wasChanged);
    QSignalSpy rules(test.data(), &CTest::displayRulesChanged);
    const int analyte = test->analytes()->idAt(0);
    const int precision = test->analytes()->byId(analyte)->precision();
    QVERIFY(test->executeCommand(Commands::setAnalytePrecision(analyte, precision + 1, test->analytes())));
    // No event loop runs between the command and these counts. A connection that was queued
    // because its two ends sit on different threads would leave them short.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rules.count(), 1);
    test->undoStack()->undo();
    // The undo signals once more, so both counts go from 1 to 2.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(rules.count(), 2);
    QCOMPARE(test->analytes()->byId(analyte)->precision(), precision);

    // A group that leaves the plate takes its curve along: the experiments hear the plates.
    const int plate = test->plates()->idAt(0);
    const CWellLocation well(7, 11);
    QVERIFY(test->executeCommand(Commands::groupWells(
        plate, QStringLiteral("Pool Std"), CGroupData::Standard, { well }, CReplicateData(), test)));
    QVERIFY(test->executeCommand(Commands::addExperiment(test->experiments(), 0)));
    // Takes the last experiment as the new one, which relies on the command adding at the end.
    const int experiment = test->experiments()->idAt(test->experiments()->count() - 1);
    QVERIFY(test->executeCommand(Commands::addStandardCurve(experiment, test->experiments(),
        QStringLiteral("Pool Std"), { { analyte, CCurveFit::FourPL } }, false)));
    QSignalSpy curveRemoved(test->experiments(), &CExperiments::curveRemoved);
    // The well is the only one given to "Pool Std", so clearing it empties the group and its curve
    // has to go.
    QVERIFY(test->executeCommand(Commands::clearWells(plate, { well }, test)));
    QCOMPARE(curveRemoved.count(), 1);
    QCOMPARE(test->experiments()->byId(experiment)->curveCount(), 0);
    // A single undo restores both the curve and the well's group, so the removal of the curve must
    // belong to the same undo step as the clearing.
    test->undoStack()->undo();
    QCOMPARE(test->experiments()->byId(experiment)->curveCount(), 1);
    QCOMPARE(test->plates()->byId(plate)->well(well).group().name(), QStringLiteral("Pool Std"));
}

// Creates a QCoreApplication, which gives the wait its event loop without needing a display.
QTEST_GUILESS_MAIN(tst_ReaderOnPool)
#include "tst_readeronpool.moc"
