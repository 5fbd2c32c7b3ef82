// The single-analyte workbook of a quantitative experiment read back with openpyxl: its sheets, the
// rows of its titled blocks with and without some group types, its figures and charts.

#include "../common/TestDocumentFixture.h"
#include "IndependentReaders.h"
#include "SingleAnalyteExcelReportWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

namespace {

// The columns of the single-analyte results table, in model order.
const QStringList allColumns { "Plate", "Group", "Location", "Well ID", "Analyte", "Expected",
    "Unk. Dilution", "Sample ID", "Standard", "Fit", "Result", "Message", "Result SD", "Result CV",
    "Response", "Response CV", "Response SD", "Recovery", "n", "Exclude", "Exclude Reason" };

// A picture placed at 400 x 225 pixels, in EMU.
constexpr int chartWidth = 400 * 9525;
constexpr int chartHeight = 225 * 9525;

} // namespace

class tst_SingleAnalyteExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheets_data();
    void sheets();
    void blocks_data();
    void blocks();
    void cells();

private:
    IndependentReaders::Workbook written(const QSharedPointer<CTest>& test, const QStringList& analytes);

    QString m_python;
    QTemporaryDir m_dir;
};

void tst_SingleAnalyteExcelReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty())
        QSKIP("python3-openpyxl is not installed: the workbooks are not read back");
}

IndependentReaders::Workbook tst_SingleAnalyteExcelReportWriter::written(
    const QSharedPointer<CTest>& test, const QStringList& analytes)
{
    SingleAnalyteExcelReportWriter writer(experiment, test);
    writer.setAnalytes(analytes);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("single.xlsx"));
    if (!writer.write(QUrl::fromLocalFile(path), allColumns, QStringLiteral("Well ID"), Qt::AscendingOrder))
        return {};
    return IndependentReaders::Workbook(IndependentReaders::xlsx(m_python, path));
}

void tst_SingleAnalyteExcelReportWriter::sheets_data()
{
    QTest::addColumn<QStringList>("names"); // IL-6 and TNF-a renamed
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("both analytes in id order")
        << QStringList { il6Name(), tnfName() } << QStringList { tnfName(), il6Name() }
        << QStringList { "Summary", il6Name(), tnfName() };
    QTest::newRow("one analyte") << QStringList { il6Name(), tnfName() } << QStringList { tnfName() }
                                 << QStringList { "Summary", tnfName() };
    QTest::newRow("no such analyte: the summary alone")
        << QStringList { il6Name(), tnfName() } << QStringList { "IL-99" } << QStringList { "Summary" };
    QTest::newRow("slash, and a character beyond Latin-1")
        << QStringList { "IL-1β/IL-1a", "A:B*C?[D]'E" } << QStringList { "IL-1β/IL-1a", "A:B*C?[D]'E" }
        << QStringList { "Summary", "IL-1β IL-1a", "A B C  D  E" };
    QTest::newRow("40 characters, and a name taken by a fixed sheet")
        << QStringList { "Interleukin-1 receptor antagonist, human", "Summary" }
        << QStringList { "Interleukin-1 receptor antagonist, human", "Summary" }
        << QStringList { "Summary", "Interleukin-1 receptor antagoni", "Summary (2)" };
    QTest::newRow("two names alike in their first 31 characters")
        << QStringList { "Interleukin-1 receptor antagonist, human",
               "Interleukin-1 receptor antagonist, mouse" }
        << QStringList { "Interleukin-1 receptor antagonist, human",
               "Interleukin-1 receptor antagonist, mouse" }
        << QStringList { "Summary", "Interleukin-1 receptor antagoni", "Interleukin-1 receptor anta (2)" };
}

void tst_SingleAnalyteExcelReportWriter::sheets()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, sheets);
    const auto test = build();
    if (names.at(0) != il6Name())
        QVERIFY(test->analytes()->rename(il6, names.at(0)));
    if (names.at(1) != tnfName())
        QVERIFY(test->analytes()->rename(tnf, names.at(1)));
    const IndependentReaders::Workbook book = written(test, asked);
    QCOMPARE(book.sheets(), sheets);
    // Every sheet got its content: the information block starts each.
    for (const QString& sheet : sheets)
        QCOMPARE(book.text(sheet, 0, 0), QStringLiteral("File Name:"));
    // The summary: one result per replicate set of each analyte asked for.
    const int header = book.rowOf(QStringLiteral("Summary"), 0, QStringLiteral("Plate"));
    QCOMPARE(header, 20);
    QStringList expectedHeader { "Plate", "Group", "Well ID", "Sample ID" };
    for (const QString& name : asked) {
        if (names.contains(name))
            expectedHeader.append(name);
    }
    QCOMPARE(book.rowTexts(QStringLiteral("Summary"), header).mid(0, expectedHeader.size()), expectedHeader);
}

void tst_SingleAnalyteExcelReportWriter::blocks_data()
{
    QTest::addColumn<QString>("removed"); // a sample group taken from the curve
    QTest::addColumn<QList<int>>("titleRows"); // Standards, Controls, Unknowns, Curves; -1 when absent
    QTest::addColumn<QList<QPoint>>("charts"); // (column, row)
    // The analyte table ends at row 21. Standards: 8 sets of 2 wells; controls: 2 sets of 2; unknowns
    // 4 sets of 2; one curve.
    QTest::newRow("all group types") << QString() << QList<int> { 23, 51, 61, 77 }
                                     << QList<QPoint> { { 0, 82 }, { 7, 82 }, { 0, 95 } };
    // "Unknowns" one blank row after the standards.
    QTest::newRow("no controls") << control96() << QList<int> { 23, -1, 51, 67 }
                                 << QList<QPoint> { { 0, 72 }, { 7, 72 } };
    // "Controls" three rows below the analyte table.
    QTest::newRow("no standards") << standard96() << QList<int> { -1, 24, 34, 50 }
                                  << QList<QPoint> { { 0, 55 }, { 7, 55 } };
}

void tst_SingleAnalyteExcelReportWriter::blocks()
{
    QFETCH(QString, removed);
    QFETCH(QList<int>, titleRows);
    QFETCH(QList<QPoint>, charts);
    const auto test = build();
    if (!removed.isEmpty())
        test->experiments()->removeSampleGroup(experiment, 0, removed);
    const IndependentReaders::Workbook book = written(test, { il6Name() });
    const QString sheet = il6Name();
    QCOMPARE(book.rowOf(sheet, 0, QStringLiteral("Original Name")), 20);
    const QStringList titles { "Standards", "Controls", "Unknowns", "Curves" };
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(book.rowOf(sheet, 0, titles.at(i)), titleRows.at(i));
        if (titleRows.at(i) < 0)
            continue;
        QVERIFY(book.isBold(sheet, titleRows.at(i), 0));
        // A blank row, then the table's bold header.
        QVERIFY(book.text(sheet, titleRows.at(i) + 1, 0).isEmpty());
        QVERIFY(book.isBold(sheet, titleRows.at(i) + 2, 0));
    }
    const int curves = titleRows.at(3);
    QCOMPARE(book.rowTexts(sheet, curves + 2).mid(0, 3), QStringList({ "Group", "Analyte", "Fit" }));
    QCOMPARE(book.rowTexts(sheet, curves + 3).mid(0, 3), QStringList({ standard96(), il6Name(), "4PL" }));

    // One chart per paired group of the curve, two side by side per band of 13 rows.
    const QList<QJsonObject> pictures = book.pictures(sheet);
    QCOMPARE(pictures.size(), charts.size());
    for (int i = 0; i < pictures.size(); ++i) {
        QCOMPARE(
            QPoint(pictures.at(i).value("col").toInt(), pictures.at(i).value("row").toInt()), charts.at(i));
        QCOMPARE(pictures.at(i).value("cx").toInt(), chartWidth);
        QCOMPARE(pictures.at(i).value("cy").toInt(), chartHeight);
    }
    QVERIFY(book.pictures(QStringLiteral("Summary")).isEmpty());
}

// Figures are numbers under the display rule's mask, missing figures the text "N/A", exclusions
// TRUE, headers bold.
void tst_SingleAnalyteExcelReportWriter::cells()
{
    const auto test = build();
    test->plates()->setOutlier(plate96, CWellLocation(QStringLiteral("C1")), true, il6);
    const IndependentReaders::Workbook book = written(test, { il6Name() });
    const QString sheet = il6Name();
    const int header = book.rowOf(sheet, 0, QStringLiteral("Standards")) + 2;
    const QStringList titles = book.rowTexts(sheet, header);
    QCOMPARE(titles.mid(9, 4), QStringList({ "Fit", "Avg. Result", "Result", "Message" }));
    for (int c = 0; c < titles.size(); ++c)
        QVERIFY(book.isBold(sheet, header, c));
    const auto at
        = [&](int row, const QString& title) { return book.cell(sheet, row, int(titles.indexOf(title))); };

    // The first set, A1 A2 at 3000 pg/mL, and its first well.
    QCOMPARE(at(header + 1, "Location").value("v").toString(), QStringLiteral("A1 A2"));
    QCOMPARE(at(header + 1, "Expected").value("t").toString(), QStringLiteral("n"));
    QCOMPARE(at(header + 1, "Expected").value("fmt").toString(), QStringLiteral("0.00"));
    QCOMPARE(at(header + 1, "Expected").value("v").toDouble(), 3000.0);
    QCOMPARE(at(header + 1, "Avg. Recovery").value("fmt").toString(), QStringLiteral("0.0%"));
    QVERIFY(std::fabs(at(header + 1, "Avg. Recovery").value("v").toDouble() - 1.0) < 1e-3);
    QVERIFY(at(header + 1, "Result").isEmpty());
    QVERIFY(at(header + 2, "Avg. Result").isEmpty());
    QCOMPARE(at(header + 2, "Result").value("fmt").toString(), QStringLiteral("0.00"));
    // Full precision, not the two places shown.
    const double result = at(header + 2, "Result").value("v").toDouble();
    QVERIFY(std::fabs(result - 3000.0) < 3.0 && result != std::round(result * 100.0) / 100.0);

    // The blank set (row H) has no result: the text of the results table, not a number.
    const int blank
        = book.rowOf(sheet, int(titles.indexOf(QStringLiteral("Location"))), QStringLiteral("H1 H2"));
    QVERIFY(blank > header);
    QCOMPARE(at(blank, "Avg. Result").value("t").toString(), QStringLiteral("s"));
    QCOMPARE(at(blank, "Avg. Result").value("v").toString(), QStringLiteral("-"));
    // The curve's limits are figures of the report models: "N/A" where there is none.
    const int curves = book.rowOf(sheet, 0, QStringLiteral("Curves")) + 2;
    QCOMPARE(book.rowTexts(sheet, curves).mid(2, 4), QStringList({ "Fit", "LLoQ", "MDD", "LoD" }));
    QCOMPARE(book.cell(sheet, curves + 1, 3).value("fmt").toString(), QStringLiteral("0.00"));
    QCOMPARE(at(blank, "Message").value("v").toString(), QStringLiteral("ND"));

    // C1 is excluded: TRUE on its well row, its name on its set's row, nothing elsewhere.
    const int location = int(titles.indexOf(QStringLiteral("Location")));
    const int set = book.rowOf(sheet, location, QStringLiteral("C1 C2"));
    const int well = book.rowOf(sheet, location, QStringLiteral("C1"));
    QCOMPARE(at(well, "Exclude").value("t").toString(), QStringLiteral("b"));
    QCOMPARE(at(well, "Exclude").value("v").toBool(), true);
    QCOMPARE(at(set, "Exclude").value("v").toString(), QStringLiteral("C1"));
    QVERIFY(at(header + 1, "Exclude").isEmpty());
}

QTEST_MAIN(tst_SingleAnalyteExcelReportWriter)
#include "tst_singleanalyteexcelreportwriter.moc"
