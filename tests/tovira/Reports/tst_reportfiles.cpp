// Every report file of the shared document, written through the one export route under a test
// policy, checked by check_reports.py with readers that share nothing with the writers: openpyxl
// for the workbooks (sheet names, the information block, headers, number masks, texts, TRUE cells,
// chart grids, Result cells recomputed from the curve's equation), the csv module for the text
// reports (block order, quoting, neutralised fields) and poppler for the PDF (its text, and page 2
// rendered to a PNG under the build folder to look at).

#include "../common/ExportPolicy.h"
#include "../common/PotencyFixture.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CFinalReportWriter.h"
#include "CPlates.h"
#include "ExperimentCsvReportWriter.h"
#include "IndependentReaders.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "MultiAnalytePotencyExcelReporter.h"
#include "PlateFormatExcelReportWriter.h"
#include "ReportFileExport.h"
#include "SingleAnalyteCurvePotencyReporter.h"
#include "SingleAnalyteExcelReportWriter.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestDocumentFixture;

class tst_ReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReport();

private:
    QTemporaryDir m_dir;
    QString m_python;
};

namespace {

// Analytes whose names no sheet may take as they are.
QString slashedName()
{
    return QString::fromUtf8("IL-1\u03b2/IL-1a");
}
QString longName()
{
    return QStringLiteral("Interleukin-1 receptor antagonist, human");
}

// The shared document with both curves of "Experiment 1" (96- and 384-well plates), the potency
// experiment, an excluded well, a sample id a spreadsheet would take for a formula, and analytes
// named with a slash, beyond 31 characters and "Summary".
QSharedPointer<CTest> document(const QSharedPointer<SecurityPolicy>& policy)
{
    auto test = buildWithPotency(policy);
    addSecondCurve(*test);
    test->plates()->setOutlier(plate96, CWellLocation(QStringLiteral("C1")), true, il6);
    test->plates()->setSampleId(plate96, CWellLocation(QStringLiteral("A5")), QStringLiteral("=1+1"));
    for (const QString& name : { slashedName(), longName(), QStringLiteral("Summary") })
        test->analytes()->add(name);
    return test;
}

template <typename Model> QStringList allColumns(int experimentId, const QSharedPointer<CTest>& test)
{
    Model model(experimentId, test);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    return titles;
}

QJsonArray strings(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

void tst_ReportFiles::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty() || IndependentReaders::pdftotext().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("python3-openpyxl or poppler-utils is missing (scripts/bootstrap): the report files are not "
              "checked");
}

void tst_ReportFiles::everyReport()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = document(policy);
    ReportFileExport route(test, nullptr);
    QJsonArray manifest;
    const auto target = [this](const QString& name) { return QUrl::fromLocalFile(m_dir.filePath(name)); };
    const auto workbook = [&](AbstractExcelReportWriter& writer, const QString& name,
                              const QStringList& columns, const QString& sort) {
        return route.writeThroughFile(target(name), name, [&](const QString& path) {
            return writer.write(QUrl::fromLocalFile(path), columns, sort, Qt::AscendingOrder);
        });
    };
    const QStringList analytes = test->analytes()->names();
    const QStringList singleColumns = allColumns<SingleAnalyteExperimentResultsModel>(experiment, test);
    const QStringList multiColumns = allColumns<MultiAnalyteExperimentResultsModel>(experiment, test);
    const QString wellId = QStringLiteral("Well ID");

    // Quantitative, one analyte per sheet.
    SingleAnalyteExcelReportWriter single(experiment, test);
    single.setAnalytes(analytes);
    QVERIFY(workbook(single, QStringLiteral("single.xlsx"), singleColumns, wellId));
    manifest.append(QJsonObject { { "kind", "xlsx" }, { "path", m_dir.filePath("single.xlsx") },
        { "sheets", strings({ "Summary", il6Name(), tnfName() }) },
        { "formats", strings({ "0.00", "0.0%" }) }, { "texts", strings({ "N/A", "=1+1" }) },
        { "booleans", true }, { "recompute", strings({ il6Name(), tnfName() }) } });

    // Quantitative, one statistic per sheet, with the charts of both curves for every analyte.
    MultiAnalyteExcelReportWriter multi(experiment, test);
    QVERIFY(workbook(multi, QStringLiteral("multi.xlsx"), multiColumns, wellId));
    manifest.append(QJsonObject { { "kind", "xlsx" }, { "path", m_dir.filePath("multi.xlsx") },
        { "contains", strings({ "Summary", "Result", "Avg. Result", "Curve Data", "Analytes" }) },
        { "summary_header", strings({ "Plate", "Group", "Well ID", "Sample ID" }) },
        { "formats", strings({ "0.00", "0.0" }) }, { "texts", strings({ "N/A" }) },
        { "pictures", QJsonObject { { "sheet", "Curve Data" }, { "count", 2 * int(analytes.size()) } } } });

    PlateFormatExcelReportWriter plates(experiment, test);
    QVERIFY(workbook(plates, QStringLiteral("plates.xlsx"), {}, {}));
    manifest.append(QJsonObject { { "kind", "xlsx" }, { "path", m_dir.filePath("plates.xlsx") },
        { "contains", strings({ "Expected", "Result", "Response", "Recovery", "Curve Data", "Analytes" }) },
        { "formats", strings({ "0.00" }) }, { "texts", strings({ "N/A" }) } });

    // Relative potency in both forms.
    SingleAnalyteCurvePotencyReporter potency(potencyExperiment, test);
    potency.setAnalytes(analytes);
    QVERIFY(workbook(potency, QStringLiteral("potency.xlsx"),
        { "Curve", "Parallelism", "Relative Potency", "CI Low", "CI High" }, QStringLiteral("Curve")));
    manifest.append(QJsonObject { { "kind", "xlsx" }, { "path", m_dir.filePath("potency.xlsx") },
        { "sheets", strings({ "Test Info", il6Name(), tnfName() }) }, { "texts", strings({ "N/A" }) } });
    MultiAnalytePotencyExcelReporter potencies(potencyExperiment, test);
    QVERIFY(workbook(potencies, QStringLiteral("potencies.xlsx"), {}, {}));
    manifest.append(QJsonObject { { "kind", "xlsx" }, { "path", m_dir.filePath("potencies.xlsx") },
        { "sheets", strings({ "Test Info", "Parallelism", "Relative Potency", "CI Low", "CI High" }) } });

    // Text reports: ',' with every field quoted, ';' and tabs quoting only where needed.
    // Blocks of one statistic per group type, in the report's order; unknowns have no expected figures.
    const QStringList statistics { "Expected", "Result", "Avg. Result", "Messages", "Response",
        "Avg. Response", "Recovery", "Avg. Recovery", "Result CV", "Response CV", "Result SD",
        "Response SD" };
    const QStringList unknownStatistics { "Result", "Avg. Result", "Messages", "Response", "Avg. Response",
        "Result CV", "Response CV", "Result SD", "Response SD" };
    struct Text
    {
        QString name;
        bool single;
        QChar separator;
        QStringList titles;
    };
    const QStringList head { "Analytes", "Curves", "Summary" };
    const QList<Text> texts {
        { QStringLiteral("single.csv"), true, QLatin1Char(','),
            head + QStringList { "Standards", "Controls", "Unknowns" } },
        { QStringLiteral("multi.csv"), false, QLatin1Char(';'), {} },
        { QStringLiteral("multi.txt"), false, QLatin1Char('\t'), {} },
    };
    for (const Text& text : texts) {
        ExperimentCsvReportWriter writer(experiment, test, text.single, text.separator);
        writer.setColumns(text.single ? singleColumns : multiColumns);
        writer.setSortColumn(wellId);
        writer.setSortOrder(Qt::AscendingOrder);
        QVERIFY(route.writeDevice(
            target(text.name), [&writer](QIODevice* device) { return writer.write(device); }));
        QStringList titles = text.titles;
        if (!text.single) {
            titles = head + QStringList { "Standards" } + statistics + QStringList { "Controls" } + statistics
                + QStringList { "Unknowns" } + unknownStatistics + QStringList { "Excluded Wells" };
        }
        manifest.append(QJsonObject { { "kind", "csv" }, { "path", m_dir.filePath(text.name) },
            { "separator", QString(text.separator) }, { "titles", strings(titles) },
            { "neutralised", strings({ "=1+1" }) } });
    }

    // The PDF: the chart above its tables on each analyte's page.
    CFinalReportWriter pdf(experiment, test);
    QVERIFY(
        route.writeThroughFile(target("report.pdf"), QStringLiteral("report.pdf"), [&](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadWrite | QIODevice::Truncate)
                && pdf.writeReport(file, { il6Name(), tnfName() }, true);
        }));
    const QString page2
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report_page2"));
    manifest.append(QJsonObject { { "kind", "pdf" }, { "path", m_dir.filePath("report.pdf") }, { "pages", 3 },
        { "texts",
            strings({ "Test Info", "File Name:", "Messages:", il6Name(), tnfName(), "Curve: Standard 1 (4PL)",
                "Curve: Standard 2 (5PL)", "Sample ID", "Result" }) },
        { "absent", strings({ "Well ID" }) }, { "page_png", page2 } });

    // Each file reached the disk through the policy.
    QCOMPARE(policy->writes().size(), manifest.size());

    QFile file(m_dir.filePath(QStringLiteral("manifest.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(manifest).toJson());
    file.close();
    QProcess check;
    check.start(m_python,
        { QStringLiteral(TOVIRA_SOURCE_DIR "/tests/tovira/Reports/check_reports.py"), file.fileName() });
    QVERIFY(check.waitForFinished(300000));
    const QString output = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(output));
    QVERIFY(QFile::exists(page2 + QStringLiteral(".png")));
}

QTEST_MAIN(tst_ReportFiles)
#include "tst_reportfiles.moc"
