/*
 * Writes the multi-analyte raw data workbook, reads it back with openpyxl and checks that each raw
 * signal name has its own sheet, followed by one sheet with the analytes. Each test function
 * builds its document, writes a file into the shared temporary folder and compares the dump of
 * that file. The dump is cut into rows and table blocks by the shared raw data helpers, so the
 * checks do not depend on how many rows stand above a table.
 */
#include "IndependentReaders.h"
#include "MultiAnalyteRawDataExcelReportWriter.h"
#include "RawDataReportChecks.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;
using namespace RawDataReportChecks;

class tst_MultiAnalyteRawDataExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetPerSignalName_data();
    void sheetPerSignalName();
    void withoutRawValues();

private:
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_MultiAnalyteRawDataExcelReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    // Without openpyxl the test fails here instead of being skipped, and no test function runs
    // after a failed initTestCase().
    QVERIFY2(!m_python.isEmpty(), "python3 with openpyxl (Debian python3-openpyxl) reads the workbooks back");
}

void tst_MultiAnalyteRawDataExcelReportWriter::sheetPerSignalName_data()
{
    QTest::addColumn<QStringList>("columns");
    // Here the TNF-a column is at index 5; in the second row it is at index 0.
    QTest::newRow("all columns") << QStringList { "Flag", "Plate", "Location", "Well ID", il6Name(),
        tnfName(), "Exclude" };
    // The first analyte column (which carries the raw signal name) hidden, the other moved first.
    QTest::newRow("first analyte hidden, moved") << QStringList { tnfName(), "Location", "Plate" };
}

void tst_MultiAnalyteRawDataExcelReportWriter::sheetPerSignalName()
{
    QFETCH(QStringList, columns);
    auto test = buildWithRawData();
    test->setDataType(QStringLiteral("RovurIRI"));
    MultiAnalyteRawDataExcelReportWriter writer(test);
    const QString path = m_dir.filePath(QStringLiteral("multi.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(path), columns, QString(), Qt::AscendingOrder));
    const QJsonObject dump = IndependentReaders::xlsx(m_python, path);
    // The sheets follow the signal names even when the first analyte column is hidden, so hiding
    // that column must not lose their names.
    QCOMPARE(IndependentReaders::sheetNames(dump), rawSignalNames() + QStringList { "Analytes" });

    const QList<ExpectedWell> wells = measuredWells();
    // The column is looked up in the layout because its place differs between the data rows.
    const int tnfColumn = int(columns.indexOf(tnfName()));
    for (const QString& name : rawSignalNames()) {
        const QList<QStringList> rows = sheetRows(dump, name);
        // "Value:" in bold with the name beside it, the table two rows further down.
        int valueRow = -1;
        // The search stops at the first "Value:" row, as the condition on valueRow ends the loop.
        for (int r = 0; r < rows.size() && valueRow < 0; ++r) {
            if (rows.at(r).value(0) == "Value:")
                valueRow = r;
        }
        // This rejects both -1, when nothing was found, and 0, so something has to stand above the
        // "Value:" row. It also guards the at() call below.
        QVERIFY(valueRow > 0);
        QCOMPARE(rows.at(valueRow).value(1), name);
        QVERIFY(IndependentReaders::cells(dump, name).value({ valueRow, 0 }).value("bold").toBool());
        // value() gives an empty list when the sheet ends too early, so a missing table fails the
        // comparison and does not index out of range.
        QCOMPARE(rows.value(valueRow + 2), columns);
        const QList<QList<QStringList>> found = blocks(rows, columns);
        QCOMPARE(found.size(), 1);
        // One table row per measured well, which also keeps the index in the loop below within the
        // block.
        QCOMPARE(found.first().size(), int(wells.size()));
        if (name == "Noise") {
            // Row r has to belong to well r: no sort column was given, and the rows are expected
            // in the order of measuredWells().
            for (int r = 0; r < wells.size(); ++r)
                QCOMPARE(found.first().at(r).value(tnfColumn), noiseText(wells.at(r).well, tnf));
        }
    }
    // The analyte table on its own sheet.
    bool both = false;
    // The IL-6 name may stand in any row, and it has to be there even when the layout hides the
    // IL-6 column.
    for (const QStringList& row : sheetRows(dump, "Analytes"))
        both = both || row.contains(il6Name());
    QVERIFY(both);
}

// A document without raw values still has to be written successfully; it gets no signal sheets,
// only the analytes.
void tst_MultiAnalyteRawDataExcelReportWriter::withoutRawValues()
{
    auto test = build();
    MultiAnalyteRawDataExcelReportWriter writer(test);
    const QString path = m_dir.filePath(QStringLiteral("plain.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(path), { "Location" }, QString(), Qt::AscendingOrder));
    QCOMPARE(
        IndependentReaders::sheetNames(IndependentReaders::xlsx(m_python, path)), QStringList { "Analytes" });
}

QTEST_MAIN(tst_MultiAnalyteRawDataExcelReportWriter)
#include "tst_multianalyterawdataexcelreportwriter.moc"
