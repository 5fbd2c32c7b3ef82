// The multi-analyte workbook of a relative-potency experiment read back with openpyxl: the test
// information with the analytes, one sheet per potency figure under the control curve, and one
// chart of all curves per analyte.

#include "../common/PotencyFixture.h"
#include "IndependentReaders.h"
#include "MultiAnalytePotencyExcelReporter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

// The workbook is written and read back once, in initTestCase(), and the test functions only look
// at m_book. Its layout therefore fixes the row and column numbers in all of them.
class tst_MultiAnalytePotencyExcelReporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workbook();
    void figureSheets_data();
    void figureSheets();

private:
    QString m_python;
    QTemporaryDir m_dir;
    IndependentReaders::Workbook m_book;
};

void tst_MultiAnalytePotencyExcelReporter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    // A skip in initTestCase() skips the test functions as well, which would otherwise look into
    // an empty m_book.
    if (m_python.isEmpty())
        QSKIP("python3-openpyxl is not installed: the workbooks are not read back");
    MultiAnalytePotencyExcelReporter writer(potencyExperiment, buildWithPotency());
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("potency.xlsx"));
    // TNF-a stands before IL-6 and the curves are sorted downwards; figureSheets() relies on both
    // for its cell positions.
    QVERIFY(writer.write(QUrl::fromLocalFile(path), { "Curve", tnfName(), il6Name() },
        QStringLiteral("Curve"), Qt::DescendingOrder));
    m_book = IndependentReaders::Workbook(IndependentReaders::xlsx(m_python, path));
}

void tst_MultiAnalytePotencyExcelReporter::workbook()
{
    QCOMPARE(m_book.sheets(),
        QStringList({ "Test Info", "Parallelism", "Relative Potency", "CI Low", "CI High", "Curve Data" }));
    QCOMPARE(m_book.rowTexts(QStringLiteral("Test Info"), 20).mid(0, 2),
        QStringList({ "Original Name", "Current Name" }));
    // One chart of every curve per analyte.
    const QList<QJsonObject> pictures = m_book.pictures(QStringLiteral("Curve Data"));
    // A wrong count ends the function here, before the list is indexed below.
    QCOMPARE(pictures.size(), 2);
    // Rows and columns count from 0. With the header in row 2, the 4 x 2 = 8 summary rows fill
    // rows 3 to 10, and the first chart starts in row 13.
    QCOMPARE(pictures.at(1).value("col").toInt(), 7);
    // Four curves by two analytes in the summary.
    QCOMPARE(pictures.at(0).value("row").toInt(), 2 + 1 + 8 + 2);
}

void tst_MultiAnalytePotencyExcelReporter::figureSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("Parallelism") << "Parallelism";
    QTest::newRow("Relative Potency") << "Relative Potency";
    QTest::newRow("CI Low") << "CI Low";
    QTest::newRow("CI High") << "CI High";
}

void tst_MultiAnalytePotencyExcelReporter::figureSheets()
{
    QFETCH(QString, sheet);
    // The control curve appears only in this heading; the table below lists the curves measured
    // against it.
    QCOMPARE(m_book.rowTexts(sheet, 0), QStringList({ "Control Curve:", reference() }));
    // The layout's columns and its sort: curves descending.
    QCOMPARE(m_book.rowTexts(sheet, 2), QStringList({ "Curve", tnfName(), il6Name() }));
    QVERIFY(m_book.isBold(sheet, 2, 1));
    QStringList curves;
    for (int row = 3; row < 6; ++row)
        curves.append(m_book.text(sheet, row, 0));
    QCOMPARE(curves, QStringList({ test3(), test2(), test1() }));
    // An empty row 6 shows that the table ends after three curves, with no row for the control
    // curve.
    QVERIFY(m_book.text(sheet, 6, 0).isEmpty());
    if (sheet == QLatin1String("Relative Potency")) {
        // Row 4 is test2() and column 2 is IL-6. Dividing by the expected potency makes the
        // tolerance relative: for an expected 0.5, values between 0.49 and 0.51 pass.
        QVERIFY(
            std::fabs(m_book.cell(sheet, 4, 2).value("v").toDouble() / potencyOf(test2(), il6) - 1.0) < 0.02);
        // Row 3, column 1 is test3() for TNF-a: a potency that is not available has to be shown as
        // text, not as a blank cell.
        QCOMPARE(m_book.text(sheet, 3, 1), QStringLiteral("N/A"));
    }
}

QTEST_MAIN(tst_MultiAnalytePotencyExcelReporter)
#include "tst_multianalytepotencyexcelreporter.moc"
