// The single-analyte workbook of a relative-potency experiment read back with openpyxl: the test
// information, then per analyte its potency table under the control curve, its curves and one
// chart of them all.

#include "../common/PotencyFixture.h"
#include "IndependentReaders.h"
#include "SingleAnalyteCurvePotencyReporter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

class tst_SingleAnalyteCurvePotencyReporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workbook_data();
    void workbook();

private:
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_SingleAnalyteCurvePotencyReporter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty())
        QSKIP("python3-openpyxl is not installed: the workbooks are not read back");
}

void tst_SingleAnalyteCurvePotencyReporter::workbook_data()
{
    QTest::addColumn<QStringList>("analytes");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("both") << QStringList { il6Name(), tnfName() }
                          << QStringList { "Test Info", il6Name(), tnfName() };
    QTest::newRow("none that the test has") << QStringList { "IL-99" } << QStringList { "Test Info" };
}

void tst_SingleAnalyteCurvePotencyReporter::workbook()
{
    QFETCH(QStringList, analytes);
    QFETCH(QStringList, sheets);
    SingleAnalyteCurvePotencyReporter writer(potencyExperiment, buildWithPotency());
    writer.setAnalytes(analytes);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("potency.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(path),
        { "Curve", "Parallelism", "Relative Potency", "CI Low", "CI High" }, QStringLiteral("Curve"),
        Qt::AscendingOrder));
    const IndependentReaders::Workbook book(IndependentReaders::xlsx(m_python, path));
    QCOMPARE(book.sheets(), sheets);
    QCOMPARE(book.text(QStringLiteral("Test Info"), 18, 0), QStringLiteral("Messages:"));
    if (sheets.size() < 2)
        return;
    const QString sheet = il6Name();
    // Analyte table at 20 and 21; the control curve below a blank row; the table two rows lower.
    QCOMPARE(book.rowTexts(sheet, 23), QStringList({ "Control Curve:", reference() }));
    QCOMPARE(book.rowTexts(sheet, 25),
        QStringList({ "Curve", "Parallelism", "Relative Potency", "CI Low", "CI High" }));
    QCOMPARE(book.text(sheet, 26, 0), test1());
    const QJsonObject potency = book.cell(sheet, 26, 2);
    QCOMPARE(potency.value("fmt").toString(), QStringLiteral("0.000"));
    QVERIFY(std::fabs(potency.value("v").toDouble() / potencyOf(test1(), il6) - 1.0) < 0.02);
    // "Test 3" is not parallel: no potency.
    QCOMPARE(book.rowTexts(sheet, 28).mid(0, 1), QStringList({ test3() }));
    QCOMPARE(book.text(sheet, 28, 2), QStringLiteral("N/A"));
    // The curves of the analyte after a blank row, then one chart of them all.
    QCOMPARE(book.rowTexts(sheet, 30).mid(0, 3), QStringList({ "Group", "Analyte", "Fit" }));
    const QList<QJsonObject> pictures = book.pictures(sheet);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first().value("row").toInt(), 36);
    QCOMPARE(pictures.first().value("col").toInt(), 0);
}

QTEST_MAIN(tst_SingleAnalyteCurvePotencyReporter)
#include "tst_singleanalytecurvepotencyreporter.moc"
