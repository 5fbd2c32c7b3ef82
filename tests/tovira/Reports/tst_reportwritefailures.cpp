// Every kind of report written over an existing one where the disk fills up part way (with room
// for half the report, or 4 KiB), where it is full and in a read-only folder: the writing route
// answers false and the report that was there keeps every byte. The file-size limit holds for
// every file of the process, the temporary files of the workbook and PDF libraries included.

#include "../common/ExportPolicy.h"
#include "../common/PotencyFixture.h"
#include "CFinalReportWriter.h"
#include "ExperimentCsvReportWriter.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "MultiAnalytePotencyExcelReporter.h"
#include "MultiAnalyteRawDataExcelReportWriter.h"
#include "PlateFormatExcelReportWriter.h"
#include "QQuadrantFileWriter.h"
#include "RawDataCsvReportWriter.h"
#include "ReportFileExport.h"
#include "SingleAnalyteCurvePotencyReporter.h"
#include "SingleAnalyteExcelReportWriter.h"
#include "SingleAnalyteRawDataExcelWriter.h"
#include "WriteFaults.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestDocumentFixture;

namespace {

const QStringList rawColumns { "Plate", "Location", "Well ID", "Noise", "Response", "Exclude" };
// Not a valid report of any kind, so a new report put in its place, even a complete one, shows up
// in the byte comparison.
const QByteArray lastGood("the report written before, which must survive");

// Writes one kind of report to the target through the route the pages take.
bool writeReport(const QString& kind, const QSharedPointer<CTest>& test, const QUrl& target)
{
    // The route is built anew on each call, so the trial write and the write under the fault share
    // only the test document.
    ReportFileExport route(test, nullptr);
    const QString name = target.fileName();
    // The writer saves to the path the route hands it, not to the target itself, so the route
    // decides which file is touched. The empty sort column means no column is named to sort by.
    const auto workbook = [&](AbstractExcelReportWriter& writer, const QStringList& columns) {
        return route.writeThroughFile(target, name, [&](const QString& path) {
            return writer.write(QUrl::fromLocalFile(path), columns, QString(), Qt::AscendingOrder);
        });
    };
    // Columns and sort order are set on the writer before the route asks for a device, because
    // write() takes nothing but the device.
    const auto text = [&](CTestCsvReportWriter& writer) {
        writer.setColumns({ "Plate", "Location", "Well ID", "Sample ID", "Result" });
        writer.setSortColumn(QStringLiteral("Well ID"));
        writer.setSortOrder(Qt::AscendingOrder);
        return route.writeDevice(target, [&writer](QIODevice* device) { return writer.write(device); });
    };
    const QStringList analytes { il6Name(), tnfName() };

    // The kinds are matched by their exact text against the rows of existingReportKept_data. A
    // kind that matches none of the comparisons does not fail: it falls through to the SVG at the
    // end, so a new kind needs its branch here as well as its row there.
    if (kind == QLatin1String("experiment CSV")) {
        ExperimentCsvReportWriter writer(experiment, test, true, QLatin1Char(','));
        return text(writer);
    }
    if (kind == QLatin1String("experiment TXT")) {
        ExperimentCsvReportWriter writer(experiment, test, false, QLatin1Char('\t'));
        return text(writer);
    }
    // Set up here and not through the text helper, whose columns include "Sample ID" and "Result",
    // which rawColumns does not have.
    if (kind == QLatin1String("raw-data CSV")) {
        RawDataCsvReportWriter writer(test, true, QLatin1Char(','));
        writer.setColumns(rawColumns);
        writer.setSortColumn(QStringLiteral("Well ID"));
        writer.setSortOrder(Qt::AscendingOrder);
        return route.writeDevice(target, [&writer](QIODevice* device) { return writer.write(device); });
    }
    if (kind == QLatin1String("single-analyte workbook")) {
        SingleAnalyteExcelReportWriter writer(experiment, test);
        writer.setAnalytes(analytes);
        return workbook(writer, { "Plate", "Well ID", "Sample ID", "Result" });
    }
    if (kind == QLatin1String("multi-analyte workbook")) {
        MultiAnalyteExcelReportWriter writer(experiment, test);
        return workbook(writer, { "Plate", "Well ID", "Sample ID" });
    }
    if (kind == QLatin1String("plate-formatted workbook")) {
        PlateFormatExcelReportWriter writer(experiment, test);
        return workbook(writer, {});
    }
    if (kind == QLatin1String("potency workbook, single-analyte")) {
        SingleAnalyteCurvePotencyReporter writer(potencyExperiment, test);
        writer.setAnalytes(analytes);
        return workbook(writer, { "Curve", "Parallelism", "Relative Potency" });
    }
    if (kind == QLatin1String("potency workbook, multi-analyte")) {
        MultiAnalytePotencyExcelReporter writer(potencyExperiment, test);
        return workbook(writer, {});
    }
    if (kind == QLatin1String("raw-data workbook, single-analyte")) {
        SingleAnalyteRawDataExcelWriter writer(test);
        writer.setAnalytes(analytes);
        return workbook(writer, rawColumns);
    }
    if (kind == QLatin1String("raw-data workbook, multi-analyte")) {
        MultiAnalyteRawDataExcelReportWriter writer(test);
        return workbook(writer, rawColumns);
    }
    if (kind == QLatin1String("PDF")) {
        CFinalReportWriter writer(experiment, test);
        // A file that cannot be opened answers false at once, without starting the report.
        // Otherwise the answer is that of writeReport.
        return route.writeThroughFile(target, name, [&](const QString& path) {
            QFile pdf(path);
            return pdf.open(QIODevice::ReadWrite | QIODevice::Truncate)
                && writer.writeReport(pdf, analytes, true);
        });
    }
    // A picture of a plot's size, in both image formats.
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved. The 300 crossing lines, from
        // (0,0)-(1200,900) for i = 0 to (1196,0)-(303,900) for i = 299, give the picture enough
        // detail to pass the 4096-byte check in existingReportKept.
        QPainter painter(&image);
        for (int i = 0; i < 300; ++i)
            painter.drawLine(i * 4, 0, 1200 - i * 3, 900);
    }
    if (kind == QLatin1String("PNG"))
        return route.writeDevice(target, [&image](QIODevice* device) { return image.save(device, "PNG"); });
    // The SVG takes only its size from the image; the same lines are drawn again as vectors. The
    // generator writes its document to the device when the painter ends, so end() has to run
    // before the lambda returns.
    return route.writeDevice(target, [&image](QIODevice* device) {
        QSvgGenerator generator;
        generator.setOutputDevice(device);
        generator.setSize(image.size());
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        for (int i = 0; i < 300; ++i)
            painter.drawLine(i * 4, 0, 1200 - i * 3, 900);
        return painter.end();
    });
}

} // namespace

// Both tests work in the same order: a write without a fault shows that the route works, lastGood
// is put in the target, the same write is repeated under the fault, and then the answer, the
// content and the folder listing are checked.
class tst_ReportWriteFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void existingReportKept_data();
    void existingReportKept();
    void quadrantFilesKept_data();
    void quadrantFilesKept();

private:
    // Holds the complete reports that give each row its size. The targets under fault lie in a
    // folder of their own, so a fault or a leftover file there does not mix with these.
    QTemporaryDir m_dir;
};

void tst_ReportWriteFailures::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
}

void tst_ReportWriteFailures::existingReportKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("fault");
    // The extension only names the files. The kind also picks the fixture: a name starting with
    // "raw-data" gets the document with raw data.
    const QList<QPair<const char*, const char*>> kinds { { "experiment CSV", "csv" },
        { "experiment TXT", "txt" }, { "raw-data CSV", "csv" }, { "single-analyte workbook", "xlsx" },
        { "multi-analyte workbook", "xlsx" }, { "plate-formatted workbook", "xlsx" },
        { "potency workbook, single-analyte", "xlsx" }, { "potency workbook, multi-analyte", "xlsx" },
        { "raw-data workbook, single-analyte", "xlsx" }, { "raw-data workbook, multi-analyte", "xlsx" },
        { "PDF", "pdf" }, { "PNG", "png" }, { "SVG", "svg" } };
    // 13 kinds by 4 faults make 52 rows. "disk full" and "4 KiB left" are compared by their text
    // in existingReportKept, so a changed wording there would silently give half the room.
    for (const auto& [kind, extension] : kinds) {
        for (const char* fault : { "half the room it needs", "4 KiB left", "disk full", "read-only folder" })
            QTest::addRow("%s, %s", kind, fault) << kind << extension << fault;
    }
}

void tst_ReportWriteFailures::existingReportKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    QFETCH(QString, fault);
    const bool rawData = kind.startsWith(QLatin1String("raw-data"));
    // The same policy goes into the document and later writes lastGood.
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = rawData ? buildWithRawData(policy) : buildWithPotency(policy);
    if (rawData)
        test->setDataType(QStringLiteral("RovurIRI"));

    // The whole report is more than the room left, so that the disk fills up part way.
    const QString whole = m_dir.filePath(QStringLiteral("whole.") + extension);
    // Success here shows that a false answer further down comes from the fault. Kinds with the
    // same extension write over the same file, so its size has to be read within the same row.
    QVERIFY(writeReport(kind, test, QUrl::fromLocalFile(whole)));
    // With 4096 bytes or fewer the whole report would fit into the "4 KiB left" row, and the write
    // could rightly succeed.
    QVERIFY(QFileInfo(whole).size() > 4096);

    // A fresh folder per row, so that the listing at the end can demand exactly one file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.") + extension);
    QVERIFY(policy->writeFile(QUrl::fromLocalFile(path), lastGood));
    // Starts as true, so the check below also fails if the write was never run.
    bool written = true;
    // Half the room: the libraries' temporary files are cut short while the report they make of
    // them may still fit.
    qint64 room = QFileInfo(whole).size() / 2;
    // The half stays in force for "half the room it needs" and for "read-only folder". A report of
    // 10000 bytes gets a room of 5000, 0 or 4096, depending on the row.
    if (fault == QLatin1String("disk full"))
        room = 0;
    else if (fault == QLatin1String("4 KiB left"))
        room = 4096;
    // The result of during() is checked apart from the answer of the report, which the lambda
    // stores in written.
    QVERIFY(WriteFaults::during(
        fault, room, dir.path(), [&] { written = writeReport(kind, test, QUrl::fromLocalFile(path)); }));
    QVERIFY(!written);
    QCOMPARE(WriteFaults::contentOf(path), lastGood);
    // Hidden entries are listed too, so a temporary file left behind under a dot name fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QFileInfo(path).fileName() });
}

void tst_ReportWriteFailures::quadrantFilesKept_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("disk full") << "disk full";
    QTest::newRow("read-only folder") << "read-only folder";
}

// The per-quadrant grids go through the policy one file each: every file that could not be written
// is named, and each keeps what it held.
void tst_ReportWriteFailures::quadrantFilesKept()
{
    QFETCH(QString, fault);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    // The writer gets plain pointers without ownership. The document and the policy are declared
    // before it and so are destroyed after it.
    QQuadrantFileWriter writer(test.data(), policy.data());
    QTemporaryDir dir;
    writer.writeAll(QUrl::fromLocalFile(dir.path()), QStringLiteral("run"));
    // The first run has to succeed in full, since its files supply the names that the failing run
    // is measured against.
    QVERIFY(writer.failedFiles().isEmpty());
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 5); // one grid of the 96-well plate, four of the 384-well plate
    for (const QString& name : names)
        QVERIFY(policy->writeFile(QUrl::fromLocalFile(dir.filePath(name)), lastGood));

    // The same folder and base name as in the first run, so the writer aims at the files that now
    // hold lastGood. The room is 0 for both faults.
    QVERIFY(WriteFaults::during(fault, 0, dir.path(),
        [&] { writer.writeAll(QUrl::fromLocalFile(dir.path()), QStringLiteral("run")); }));
    // Each grid is written twice, once per kind of output.
    QStringList failed;
    for (const QString& file : writer.failedFiles())
        failed.append(QFileInfo(file).fileName());
    // Repeats are folded and the names sorted, because the comparison is with a listing that has
    // each file once, in name order.
    failed.removeDuplicates();
    failed.sort();
    QCOMPARE(failed, names);
    // No file may have vanished or been added, which comparing the contents alone would not show
    // for an added one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), names);
    for (const QString& name : names)
        QCOMPARE(WriteFaults::contentOf(dir.filePath(name)), lastGood);
}

QTEST_MAIN(tst_ReportWriteFailures)
#include "tst_reportwritefailures.moc"
