/*
 * Writes the single-analyte raw-data workbook to a temporary folder and reads it back through
 * python and openpyxl, so the check does not rest on the writer's own code. The data rows vary the
 * columns and the analytes, and both lists serve as input and as expectation: the sheets must
 * follow the analyte list, and the cells are looked up by position in the column list. The
 * interpreter found in initTestCase is needed for every reading. A writer that was given no
 * analytes must refuse and leave no file.
 */
#include "IndependentReaders.h"
#include "RawDataReportChecks.h"
#include "SingleAnalyteRawDataExcelWriter.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;
using namespace RawDataReportChecks;

class tst_SingleAnalyteRawDataExcelWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetPerAnalyte_data();
    void sheetPerAnalyte();
    void noAnalyteNoWorkbook();

private:
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_SingleAnalyteRawDataExcelWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    // Without the interpreter the run fails here and is not skipped.
    QVERIFY2(!m_python.isEmpty(), "python3 with openpyxl (Debian python3-openpyxl) reads the workbooks back");
}

void tst_SingleAnalyteRawDataExcelWriter::sheetPerAnalyte_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("analytes");
    // Each column list needs "Location" and "Noise", because sheetPerAnalyte looks up both.
    QTest::newRow("all columns, both analytes") << QStringList { "Flag", "Plate", "Location", "Well ID",
        "Defects", "Noise", "Response", "SNR", "Scan Mode", "Exclude", "Exclude Reason" }
                                                << QStringList { il6Name(), tnfName() };
    // "Flag" hidden, "Noise" moved to the front; sheets in the order of the list.
    QTest::newRow("hidden and moved, list order") << QStringList { "Noise", "Plate", "Location", "Well ID",
        "Exclude Reason" } << QStringList { tnfName(), il6Name() };
    QTest::newRow("one analyte") << QStringList { "Location", "Noise" } << QStringList { tnfName() };
}

void tst_SingleAnalyteRawDataExcelWriter::sheetPerAnalyte()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, analytes);
    auto test = buildWithRawData();
    test->setDataType(QStringLiteral("RovurIRI"));
    SingleAnalyteRawDataExcelWriter writer(test);
    writer.setAnalytes(analytes);
    const QString path = m_dir.filePath(QStringLiteral("single.xlsx"));
    // No sort column is named, yet the rows are expected in the order of measuredWells().
    QVERIFY(writer.write(QUrl::fromLocalFile(path), columns, QString(), Qt::AscendingOrder));

    const QJsonObject dump = IndependentReaders::xlsx(m_python, path);
    QCOMPARE(IndependentReaders::sheetNames(dump), analytes);
    const QList<ExpectedWell> wells = measuredWells();
    // Positions follow the requested order: for the hidden and moved columns "Noise" is 0 and
    // "Location" is 2.
    const int noise = int(columns.indexOf("Noise"));
    const int location = int(columns.indexOf("Location"));
    for (const QString& analyte : analytes) {
        const int id = analyte == il6Name() ? il6 : tnf;
        const QList<QStringList> rows = sheetRows(dump, analyte);
        const QList<QList<QStringList>> found = blocks(rows, columns);
        QCOMPARE(found.size(), 1);
        // Checked before the loop, which reads as many rows as there are measured wells. A shorter
        // block would be read past its end.
        QCOMPARE(found.first().size(), int(wells.size()));
        for (int r = 0; r < wells.size(); ++r) {
            QCOMPARE(found.first().at(r).value(location), wells.at(r).well.toString());
            QCOMPARE(found.first().at(r).value(noise), noiseText(wells.at(r).well, id));
        }
        // The analyte's own row of the analyte table stands above its rows, and no other's.
        bool ownRow = false;
        // All rows of the sheet are searched, and a name counts only when it fills a whole cell.
        for (const QStringList& row : rows) {
            ownRow = ownRow || row.contains(analyte);
            QVERIFY(!row.contains(id == il6 ? tnfName() : il6Name()));
        }
        QVERIFY(ownRow);
    }
}

void tst_SingleAnalyteRawDataExcelWriter::noAnalyteNoWorkbook()
{
    auto test = buildWithRawData();
    SingleAnalyteRawDataExcelWriter writer(test);
    const QString path = m_dir.filePath(QStringLiteral("none.xlsx"));
    // setAnalytes is left out on purpose. The file name is used by no other test here, so a file
    // found afterwards could only come from this call.
    QVERIFY(!writer.write(QUrl::fromLocalFile(path), { "Location" }, QString(), Qt::AscendingOrder));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(tst_SingleAnalyteRawDataExcelWriter)
#include "tst_singleanalyterawdataexcelwriter.moc"
