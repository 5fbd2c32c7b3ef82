#include "IndependentReaders.h"
#include "RawDataCsvReportWriter.h"
#include "RawDataReportChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;
using namespace RawDataReportChecks;

class tst_RawDataCsvReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void singleAnalyte_data();
    void singleAnalyte();
    void multiAnalyte_data();
    void multiAnalyte();
    void neutralisesFormulaText();

private:
    QList<QStringList> writeAndRead(RawDataCsvReportWriter& writer, const QString& name);
    QString m_python;
    QTemporaryDir m_dir;
};

namespace {

// The text shows the noise to the display rule's decimals (two or more): it names this well's
// value for the analyte, and not the other analyte's (0.3 apart).
bool sameNoise(const QString& text, const CWellLocation& well, int analyteId)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && text.section(QLatin1Char('.'), 1).size() >= 2
        && qAbs(value - rawNoise(well, analyteId)) < 0.006;
}

} // namespace

void tst_RawDataCsvReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("csv") });
    QVERIFY2(!m_python.isEmpty(), "python3 is needed to read the files back");
}

QList<QStringList> tst_RawDataCsvReportWriter::writeAndRead(
    RawDataCsvReportWriter& writer, const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writer.write(&file))
        return {};
    file.close();
    return IndependentReaders::csv(m_python, path, writer.separator());
}

void tst_RawDataCsvReportWriter::singleAnalyte_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("separator");
    const QStringList all { "Flag", "Plate", "Location", "Well ID", "Defects", "Noise", "Response", "SNR",
        "Scan Mode", "Exclude", "Exclude Reason" };
    QTest::newRow("all columns, comma") << all << ",";
    // "Flag" (which carries the row's analyte) hidden and "Noise" moved to the front.
    QTest::newRow("hidden and moved, semicolon")
        << QStringList { "Noise", "Plate", "Location", "Well ID", "Exclude", "Exclude Reason" } << ";";
    QTest::newRow("hidden and moved, tab") << QStringList { "Noise", "Location", "Plate" } << "\t";
}

void tst_RawDataCsvReportWriter::singleAnalyte()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, separator);
    auto test = buildWithRawData();
    test->setDataType(QStringLiteral("RovurIRI"));
    RawDataCsvReportWriter writer(test, true, separator.at(0));
    writer.setColumns(columns);
    // No sort column: the rows keep the table's order.
    writer.setSortColumn(QString());
    const QList<QStringList> rows = writeAndRead(writer, "single.csv");
    QVERIFY(!rows.isEmpty());
    // One block per analyte in the analytes' order, each with only its own rows.
    const QList<QList<QStringList>> found = blocks(rows, columns);
    QCOMPARE(found.size(), 2);
    const int noise = int(columns.indexOf("Noise"));
    const int location = int(columns.indexOf("Location"));
    const int exclude = int(columns.indexOf("Exclude"));
    const QList<ExpectedWell> wells = measuredWells();
    for (int b = 0; b < 2; ++b) {
        const int analyte = b == 0 ? il6 : tnf;
        QCOMPARE(found.at(b).size(), int(wells.size()));
        for (int r = 0; r < wells.size(); ++r) {
            const QStringList& row = found.at(b).at(r);
            QCOMPARE(row.size(), columns.size());
            QCOMPARE(row.at(location), wells.at(r).well.toString());
            QVERIFY(sameNoise(row.at(noise), wells.at(r).well, analyte));
            if (exclude >= 0)
                QCOMPARE(row.at(exclude),
                    fixtureReason(wells.at(r).plateId, wells.at(r).well, analyte).isEmpty() ? QString()
                                                                                            : "true");
        }
    }
    // Each block follows its analyte's row of the analyte table.
    int analyteRows = 0;
    for (const QStringList& row : rows)
        analyteRows += row.contains(il6Name()) || row.contains(tnfName());
    QVERIFY(analyteRows >= 2);
}

void tst_RawDataCsvReportWriter::multiAnalyte_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("all columns") << QStringList { "Flag", "Plate", "Location", "Well ID", il6Name(),
        tnfName(), "Exclude" };
    // The first analyte column, which carries the raw signal name, hidden; the other moved first.
    QTest::newRow("first analyte hidden") << QStringList { tnfName(), "Plate", "Location" };
}

void tst_RawDataCsvReportWriter::multiAnalyte()
{
    QFETCH(QStringList, columns);
    auto test = buildWithRawData();
    test->setDataType(QStringLiteral("RovurIRI"));
    RawDataCsvReportWriter writer(test, false, QLatin1Char(','));
    writer.setColumns(columns);
    const QList<QStringList> rows = writeAndRead(writer, "multi.csv");
    // A title per raw signal name in order, each with its block.
    QStringList titles;
    for (const QStringList& row : rows) {
        if (row.size() == 1 && row.first().startsWith("Value: "))
            titles.append(row.first());
    }
    QCOMPARE(titles,
        QStringList(
            { "Value: Defects", "Value: Noise", "Value: Response", "Value: SNR", "Value: Scan Mode" }));
    const QList<QList<QStringList>> found = blocks(rows, columns);
    QCOMPARE(found.size(), 5);
    const QList<ExpectedWell> wells = measuredWells();
    const QList<QStringList>& noiseBlock = found.at(1);
    QCOMPARE(noiseBlock.size(), int(wells.size()));
    const int tnfColumn = int(columns.indexOf(tnfName()));
    for (int r = 0; r < wells.size(); ++r)
        QVERIFY(sameNoise(noiseBlock.at(r).at(tnfColumn), wells.at(r).well, tnf));
    // The analyte table closes the file.
    QVERIFY(rows.last().contains(tnfName()));
}

void tst_RawDataCsvReportWriter::neutralisesFormulaText()
{
    // Plate names come from files: a formula-like name must reach a spreadsheet as text.
    auto test = buildWithRawData();
    QVERIFY(test->plates()->rename(plate96, QStringLiteral("=HYPERLINK(\"x\")"), false));
    RawDataCsvReportWriter writer(test, true, QLatin1Char(','));
    writer.setColumns({ "Plate", "Location" });
    const QList<QStringList> rows = writeAndRead(writer, "formula.csv");
    const QList<QList<QStringList>> found = blocks(rows, { "Plate", "Location" });
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first().first().first(), QStringLiteral("'=HYPERLINK(\"x\")"));
}

QTEST_MAIN(tst_RawDataCsvReportWriter)
#include "tst_rawdatacsvreportwriter.moc"
