// The plate-formatted workbook read back with openpyxl: a sheet per value kind with one grid per
// analyte, plate and quadrant laid out like the plate, "N/A" where a figure cannot be computed.

#include "../common/TestDocumentFixture.h"
#include "IndependentReaders.h"
#include "PlateFormatExcelReportWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

// The workbook is written and read once, in initTestCase(); the test functions only look things up
// in m_book, so they do not depend on each other's order.
class tst_PlateFormatExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheets();
    void sections_data();
    void sections();
    void figures_data();
    void figures();

private:
    // Stays empty when no interpreter with openpyxl is found, and the whole class is then skipped.
    QString m_python;
    // Holds the workbook on disk and removes it together with the test object.
    QTemporaryDir m_dir;
    IndependentReaders::Workbook m_book;
};

void tst_PlateFormatExcelReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    // This comes before the writing, because a QSKIP in initTestCase() skips all test functions,
    // and none of them could do anything without the reader.
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty())
        QSKIP("python3-openpyxl is not installed: the workbooks are not read back");
    PlateFormatExcelReportWriter writer(experiment, build());
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("plates.xlsx"));
    // The layout of the table on show plays no part.
    QVERIFY(
        writer.write(QUrl::fromLocalFile(path), { "Plate" }, QStringLiteral("Plate"), Qt::DescendingOrder));
    m_book = IndependentReaders::Workbook(IndependentReaders::xlsx(m_python, path));
}

void tst_PlateFormatExcelReportWriter::sheets()
{
    // The comparison covers the order of the sheets as well as their names.
    QCOMPARE(m_book.sheets(),
        QStringList({ "Expected", "Result", "Response", "Recovery", "Curve Data", "Analytes" }));
    QCOMPARE(m_book.pictures(QStringLiteral("Curve Data")).size(), 2); // one curve, two analytes
    QCOMPARE(m_book.rowTexts(QStringLiteral("Analytes"), 20).first(), QStringLiteral("Original Name"));
}

void tst_PlateFormatExcelReportWriter::sections_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("standardRows"); // per section: one per curve for results and recoveries
    QTest::newRow("Expected") << "Expected" << 0;
    QTest::newRow("Result") << "Result" << 1;
    QTest::newRow("Response") << "Response" << 0;
    QTest::newRow("Recovery") << "Recovery" << 1;
}

// Per analyte one section of the 96-well plate and four quadrant sections of the 384-well plate.
void tst_PlateFormatExcelReportWriter::sections()
{
    QFETCH(QString, sheet);
    QFETCH(int, standardRows);
    // Each section opens with a row that has "Value" in its first column, so these row numbers are
    // the section starts. Two analytes times one section for the 96-well plate plus four quadrants
    // gives 10.
    const QList<int> values = m_book.rowsOf(sheet, 0, QStringLiteral("Value"));
    QCOMPARE(values.size(), 10);
    // A blank row after the information.
    QCOMPARE(values.first(), 20);
    QStringList plates;
    QStringList quadrants;
    // Walks each section from its start h: value kind, analyte and plate on three rows, then a
    // quadrant row for the 384-well plate only, then a standard row on some sheets. The optional
    // rows push the grid down.
    for (int i = 0; i < values.size(); ++i) {
        const int h = values.at(i);
        QVERIFY(m_book.isBold(sheet, h, 0));
        QCOMPARE(m_book.text(sheet, h, 1), sheet);
        QCOMPARE(m_book.text(sheet, h + 1, 0), QStringLiteral("Analyte"));
        QCOMPARE(m_book.text(sheet, h + 1, 1), i < 5 ? il6Name() : tnfName());
        QCOMPARE(m_book.text(sheet, h + 2, 0), QStringLiteral("Plate"));
        plates.append(m_book.text(sheet, h + 2, 1));
        const bool quadrant = m_book.text(sheet, h + 3, 0) == QLatin1String("Quadrant");
        quadrants.append(quadrant ? m_book.text(sheet, h + 3, 1) : QString());
        // From here grid is the header row above the wells. First section of "Result": h is 20,
        // there is no quadrant, so grid is 23 and the standard row moves it to 24. The wells fill
        // rows 25 to 32, row 33 is blank and the next section starts at 34, which is grid + 10.
        int grid = h + (quadrant ? 4 : 3);
        if (standardRows > 0) {
            QCOMPARE(m_book.text(sheet, grid, 0), QStringLiteral("Standard"));
            QCOMPARE(m_book.text(sheet, grid, 1), standard96());
            ++grid;
        }
        // A header of blanks over 8 rows of 12, then one blank row.
        QCOMPARE(m_book.text(sheet, grid, 11), QStringLiteral(" "));
        // Column 12 is the first one past the grid. It has to be really empty, whereas the header
        // cell before it holds a single space, so this pins the width to twelve.
        QVERIFY(m_book.text(sheet, grid, 12).isEmpty());
        // The last well of the grid, H12, must hold something even where there is no figure to
        // show.
        QVERIFY(!m_book.text(sheet, grid + 8, 11).isEmpty());
        if (i + 1 < values.size())
            QCOMPARE(values.at(i + 1), grid + 10);
    }
    const QStringList onePlate { plate96Name(), plate384Name(), plate384Name(), plate384Name(),
        plate384Name() };
    QCOMPARE(plates, onePlate + onePlate);
    // The empty first entry stands for the 96-well section, which has no quadrant row.
    const QStringList fourQuadrants { "", "Quadrant 1", "Quadrant 2", "Quadrant 3", "Quadrant 4" };
    QCOMPARE(quadrants, fourQuadrants + fourQuadrants);
}

void tst_PlateFormatExcelReportWriter::figures_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("section"); // 0: IL-6 on plate 1
    QTest::addColumn<QString>("well");
    QTest::addColumn<QVariant>("value"); // a number within 0.2 %, or a text
    QTest::addColumn<QString>("mask");
    QTest::newRow("expected of a standard") << "Expected" << 0 << "A1" << QVariant(3000.0) << "0.00";
    // Section 5 is the first one of the second analyte, again on the 96-well plate.
    QTest::newRow("expected of a control, TNF-a") << "Expected" << 5 << "A3" << QVariant(150.0) << "0.00";
    // 250 pg/mL in the well, diluted twice: the script of the report test recomputes it too.
    QTest::newRow("result of an unknown") << "Result" << 0 << "A5" << QVariant(500.0) << "0.00";
    // The cell stores the fraction 1.0 and leaves it to the mask to show it as a percentage.
    QTest::newRow("recovery of a control") << "Recovery" << 0 << "B3" << QVariant(1.0) << "0.0%";
    // The mask is empty because it is not compared for text cells.
    QTest::newRow("no recovery of an unknown") << "Recovery" << 0 << "A5" << QVariant("N/A") << "";
    QTest::newRow("response of an empty well") << "Response" << 0 << "H12" << QVariant(0.0) << "0.00";
}

void tst_PlateFormatExcelReportWriter::figures()
{
    QFETCH(QString, sheet);
    QFETCH(int, section);
    QFETCH(QString, well);
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    const int h = m_book.rowsOf(sheet, 0, QStringLiteral("Value")).at(section);
    const bool perCurve = sheet == QLatin1String("Result") || sheet == QLatin1String("Recovery");
    // Unlike in sections(), this is the first row of wells: three information rows, the standard
    // row on two of the sheets, and the header. No quadrant row is counted, so the data may name
    // only sections 0 and 5. For A5 on "Result" this gives 20 + 3 + 1 + 1 = 25, and the cell in
    // column 4.
    const int grid = h + 3 + (perCurve ? 1 : 0) + 1;
    const CWellLocation location(well);
    const QJsonObject cell = m_book.cell(sheet, grid + location.row(), location.column());
    // The type of the expected value picks the check: a double asks for a numeric cell with its
    // mask, anything else for a text cell.
    if (value.typeId() == QMetaType::Double) {
        QCOMPARE(cell.value("t").toString(), QStringLiteral("n"));
        const double v = cell.value("v").toDouble();
        // The tolerance is relative, so 500 may be off by 1, but an expected 0 has to be met
        // exactly.
        QVERIFY2(std::fabs(v - value.toDouble()) <= 2e-3 * std::fabs(value.toDouble()),
            qPrintable(QString::number(v)));
        QCOMPARE(cell.value("fmt").toString(), mask);
    } else {
        QCOMPARE(cell.value("t").toString(), QStringLiteral("s"));
        QCOMPARE(cell.value("v").toString(), value.toString());
    }
}

QTEST_MAIN(tst_PlateFormatExcelReportWriter)
#include "tst_plateformatexcelreportwriter.moc"
