// The multi-analyte workbook of a quantitative experiment read back with openpyxl: its sheets in
// order, the summary's columns, the blocks of each statistic sheet and the chart grid of the curves.

#include "../common/TestDocumentFixture.h"
#include "ExperimentReporter.h"
#include "FitFailureChecks.h"
#include "IndependentReaders.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "QStandardCurveChart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;

class tst_MultiAnalyteExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetsAndSummary();
    void statisticSheets_data();
    void statisticSheets();
    void curveData();
    void unfittedCurvePictureSaysWhy();
    void unfittedPicturesNameTheirAnalytes();

private:
    IndependentReaders::Workbook written(const QSharedPointer<CTest>& test, const QStringList& columns);
    // The pictures of the test's workbook, their bytes written into the folder.
    QList<QJsonObject> writtenPictures(const QSharedPointer<CTest>& test, const QString& folder);

    QString m_python;
    QTemporaryDir m_dir;
    IndependentReaders::Workbook m_book;
};

namespace {

QStringList multiColumns()
{
    return { "Plate", "Group", "Location", "Well ID", "Sample ID", "Standard", il6Name(), tnfName(),
        "Exclude" };
}

} // namespace

void tst_MultiAnalyteExcelReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty())
        QSKIP("python3-openpyxl is not installed: the workbooks are not read back");
    m_book = written(build(), multiColumns());
    QVERIFY(m_book.isValid());
}

IndependentReaders::Workbook tst_MultiAnalyteExcelReportWriter::written(
    const QSharedPointer<CTest>& test, const QStringList& columns)
{
    MultiAnalyteExcelReportWriter writer(experiment, test);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("multi.xlsx"));
    if (!writer.write(QUrl::fromLocalFile(path), columns, QStringLiteral("Well ID"), Qt::AscendingOrder))
        return {};
    return IndependentReaders::Workbook(IndependentReaders::xlsx(m_python, path));
}

void tst_MultiAnalyteExcelReportWriter::sheetsAndSummary()
{
    QCOMPARE(m_book.sheets(),
        QStringList({ "Summary", "Expected", "Response", "Avg. Response", "Response CV", "Response SD",
            "Result", "Avg. Result", "Recovery", "Avg. Recovery", "Result CV", "Result SD", "Messages",
            "Curve Data", "Analytes", "Excluded Wells" }));
    // The four leading columns first whatever the layout's order; the others in their order, the
    // first "Exclude" left out.
    const QStringList moved { tnfName(), "Sample ID", "Location", "Plate", il6Name(), "Well ID", "Group",
        "Exclude" };
    const IndependentReaders::Workbook book = written(build(), moved);
    QCOMPARE(book.rowTexts(QStringLiteral("Summary"), 20),
        QStringList({ "Plate", "Group", "Well ID", "Sample ID", tnfName(), "Location", il6Name() }));
    QCOMPARE(book.text(QStringLiteral("Summary"), 18, 0), QStringLiteral("Messages:"));
    // One row per replicate set: 8 standards, 2 controls, 4 unknowns.
    QCOMPARE(book.text(QStringLiteral("Summary"), 34, 0), QStringLiteral("Plate 1"));
    QVERIFY(book.text(QStringLiteral("Summary"), 35, 0).isEmpty());
    QCOMPARE(m_book.rowTexts(QStringLiteral("Analytes"), 20).mid(0, 2),
        QStringList({ "Original Name", "Current Name" }));
    QCOMPARE(m_book.rowTexts(QStringLiteral("Excluded Wells"), 20).first(), QStringLiteral("Analyte"));
}

void tst_MultiAnalyteExcelReportWriter::statisticSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<int>("standardRows"); // rows of the standards table
    const QStringList all { "Standards", "Controls", "Unknowns" };
    const QStringList known { "Standards", "Controls" };
    // Standards: 8 sets of two wells.
    QTest::newRow("Expected") << "Expected" << known << 8;
    QTest::newRow("Response") << "Response" << all << 16;
    QTest::newRow("Avg. Response") << "Avg. Response" << all << 8;
    QTest::newRow("Result") << "Result" << all << 16;
    QTest::newRow("Recovery") << "Recovery" << known << 16;
    QTest::newRow("Avg. Recovery") << "Avg. Recovery" << known << 8;
    QTest::newRow("Result SD") << "Result SD" << all << 8;
    QTest::newRow("Messages") << "Messages" << all << 16;
}

void tst_MultiAnalyteExcelReportWriter::statisticSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, blocks);
    QFETCH(int, standardRows);
    QCOMPARE(m_book.text(sheet, 20, 0), QStringLiteral("Value"));
    QVERIFY(m_book.isBold(sheet, 20, 0));
    QCOMPARE(m_book.text(sheet, 20, 1), sheet);
    QStringList found;
    for (const QString& title : { "Standards", "Controls", "Unknowns" }) {
        if (m_book.rowOf(sheet, 0, title) >= 0)
            found.append(title);
    }
    QCOMPARE(found, blocks);
    // "Standards" two rows below "Value"; its table two rows below its title.
    const int standards = m_book.rowOf(sheet, 0, QStringLiteral("Standards"));
    QCOMPARE(standards, 22);
    QCOMPARE(m_book.rowTexts(sheet, standards + 2),
        QStringList(
            { "Plate", "Group", "Location", "Well ID", "Sample ID", "Standard", il6Name(), tnfName() }));
    // The next block: its first row blank, then its title.
    QCOMPARE(m_book.rowOf(sheet, 0, QStringLiteral("Controls")), standards + 3 + standardRows + 1);
    if (sheet == QLatin1String("Messages")) {
        // Flags, never figures, in the analyte columns.
        for (int row = standards + 3; row < standards + 3 + standardRows; ++row)
            QVERIFY(QStringList({ "", "ND", "EXT", "BLOQ" }).contains(m_book.text(sheet, row, 6)));
        QCOMPARE(m_book.text(sheet, standards + 3 + standardRows - 1, 6), QStringLiteral("ND"));
    }
}

// "Curve Data": per curve and analyte one chart of the curve with its own standard, two per band.
void tst_MultiAnalyteExcelReportWriter::curveData()
{
    const auto test = build();
    addSecondCurve(*test);
    test->analytes()->add(QStringLiteral("IL-8"));
    const IndependentReaders::Workbook book = written(test, multiColumns() + QStringList { "IL-8" });
    const QString sheet = QStringLiteral("Curve Data");
    QCOMPARE(book.text(sheet, 0, 0), QStringLiteral("Curves"));
    QVERIFY(book.isBold(sheet, 0, 0));
    QCOMPARE(book.rowTexts(sheet, 2).mid(0, 3), QStringList({ "Group", "Analyte", "Fit" }));
    // Two curves by three analytes, sorted by group: rows 3 to 8.
    QCOMPARE(book.text(sheet, 8, 0), standard384());
    QVERIFY(book.text(sheet, 9, 0).isEmpty());
    const QList<QJsonObject> pictures = book.pictures(sheet);
    QCOMPARE(pictures.size(), 6);
    const QList<QPoint> cells { { 0, 11 }, { 7, 11 }, { 0, 24 }, { 7, 24 }, { 0, 37 }, { 7, 37 } };
    for (int i = 0; i < pictures.size(); ++i)
        QCOMPARE(
            QPoint(pictures.at(i).value("col").toInt(), pictures.at(i).value("row").toInt()), cells.at(i));
}

QList<QJsonObject> tst_MultiAnalyteExcelReportWriter::writtenPictures(
    const QSharedPointer<CTest>& test, const QString& folder)
{
    MultiAnalyteExcelReportWriter writer(experiment, test);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("pictures.xlsx"));
    if (!writer.write(
            QUrl::fromLocalFile(path), multiColumns(), QStringLiteral("Well ID"), Qt::AscendingOrder))
        return {};
    return IndependentReaders::pictures(m_python, path, folder);
}

// The chart picture of a curve that cannot be fitted keeps its place and size in the grid and shows
// the sentence that says why instead of an empty plot; the other analyte's picture is its chart.
void tst_MultiAnalyteExcelReportWriter::unfittedCurvePictureSaysWhy()
{
    const auto test = build();
    FitFailureChecks::removeStandardConcentrations(*test);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QList<QJsonObject> pictures = writtenPictures(test, folder.path());
    // IL-6 then TNF-a, side by side, each placed at 400 x 225 pixels (9525 EMU a pixel) and drawn
    // at 72 dpi from a layout of 1.5 times that: 1134 x 638 pixels.
    QCOMPARE(pictures.size(), 2);
    for (int i = 0; i < pictures.size(); ++i) {
        const QJsonObject picture = pictures.at(i);
        QCOMPARE(picture.value("sheet").toString(), QStringLiteral("Curve Data"));
        QCOMPARE(picture.value("col").toInt(), i == 0 ? 0 : 7);
        QCOMPARE(
            QSize(picture.value("cx").toInt(), picture.value("cy").toInt()), QSize(400 * 9525, 225 * 9525));
        QCOMPARE(QSize(picture.value("width").toInt(), picture.value("height").toInt()), QSize(1134, 638));
        const QImage image(QDir(folder.path()).filePath(picture.value("file").toString()));
        QCOMPARE(image.size(), QSize(1134, 638));
        const FitFailureChecks::Look look = FitFailureChecks::lookOf(image);
        QVERIFY2(i == 0 ? FitFailureChecks::isTitledMessage(image) : FitFailureChecks::isChart(look),
            qPrintable(QString::number(i)));
    }
}

// Analytes whose curves fail alike have the same sentence: each picture names its analyte above it
// as the chart's title would, so that no two pictures of the workbook are the same.
void tst_MultiAnalyteExcelReportWriter::unfittedPicturesNameTheirAnalytes()
{
    const auto test = build();
    FitFailureChecks::removeStandardConcentrations(*test, il6);
    FitFailureChecks::removeStandardConcentrations(*test, tnf);
    const std::unique_ptr<QStandardCurveChart> chart(
        ExperimentReporter(experiment, test).allCurvesChart(il6));
    const QFont titleFont = chart->titleFont();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QList<QJsonObject> pictures = writtenPictures(test, folder.path());
    QCOMPARE(pictures.size(), 2);
    const QStringList names { il6Name(), tnfName() };
    QSet<QByteArray> digests;
    for (int i = 0; i < pictures.size(); ++i) {
        QFile file(QDir(folder.path()).filePath(pictures.at(i).value("file").toString()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        digests.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
        const QImage image = QImage::fromData(bytes, "PNG");
        QVERIFY2(FitFailureChecks::isTitledMessage(image), qPrintable(names.at(i)));
        // Laid out at 1.5 times the 400 pixels the picture is placed at.
        const QString problem
            = FitFailureChecks::titleProblem(image, names.at(i), titleFont, image.width() / 600.0);
        QVERIFY2(problem.isEmpty(), qPrintable(names.at(i) + QStringLiteral(": ") + problem));
    }
    QCOMPARE(digests.size(), 2);
}

QTEST_MAIN(tst_MultiAnalyteExcelReportWriter)
#include "tst_multianalyteexcelreportwriter.moc"
